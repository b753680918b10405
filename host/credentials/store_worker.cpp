#include "credentials/store_worker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin::credentials {
namespace {

// One call: answered once, by whoever comes first.
class pending_call {
  public:
    explicit pending_call(bridge::responder respond) : respond_(std::move(respond)) {}

    // False when the call had its answer already.
    bool answer(result<bridge::json> r) {
        bridge::responder once;
        {
            const std::lock_guard hold(lock_);
            if (!respond_) return false;
            once = std::move(respond_);
            respond_ = nullptr;
        }
        answered_.notify_all();
        once(std::move(r));
        return true;
    }

    [[nodiscard]] bool answered() {
        const std::lock_guard hold(lock_);
        return !respond_;
    }

    // Blocks until the call is answered or `limit` has passed; true when it was answered.
    bool answered_within(std::chrono::milliseconds limit) {
        std::unique_lock hold(lock_);
        return answered_.wait_for(hold, limit, [this] { return !respond_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable answered_;
    bridge::responder respond_;
};

struct job {
    std::function<result<bridge::json>()> work;
    std::shared_ptr<pending_call> call;
};

}  // namespace

struct store_worker::state {
    std::mutex lock;
    std::condition_variable waiting;
    std::deque<job> jobs;
    std::shared_ptr<pending_call> running;
    // The running call has outlived its limit: the store is not answering now, and every
    // call until it does fails at once rather than after a limit of its own.
    bool stuck = false;

    [[noreturn]] void serve() {
        for (;;) {
            job next;
            {
                std::unique_lock hold(lock);
                waiting.wait(hold, [this] { return !jobs.empty(); });
                next = std::move(jobs.front());
                jobs.pop_front();
                running = next.call;
            }
            if (!next.call->answered()) next.call->answer(next.work());
            const std::lock_guard hold(lock);
            running = nullptr;
            stuck = false;
        }
    }

    void ran_out(const std::shared_ptr<pending_call>& call) {
        const std::lock_guard hold(lock);
        if (running == call) stuck = true;
    }
};

error no_answer_within(std::chrono::milliseconds limit) {
    return fail("Couldn't access platform secure storage: no answer within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s");
}

store_worker::store_worker(std::chrono::milliseconds limit) : limit_(limit), state_(std::make_shared<state>()) {
    std::thread([s = state_] { s->serve(); }).detach();
}

error still_busy() { return fail("Couldn't access platform secure storage: an earlier call has not ended"); }

void store_worker::run(std::function<result<bridge::json>()> work, bridge::responder respond) {
    auto call = std::make_shared<pending_call>(std::move(respond));
    bool queued = false;
    {
        const std::lock_guard hold(state_->lock);
        if (!state_->stuck) {
            state_->jobs.push_back({std::move(work), call});
            queued = true;
        }
    }
    if (!queued) {
        call->answer(still_busy());
        return;
    }
    state_->waiting.notify_one();
    // The timer ends as soon as the call has its answer.
    std::thread([s = state_, call, limit = limit_] {
        if (call->answered_within(limit)) return;
        // Marked before its caller hears it, so that the caller's next call finds it marked.
        s->ran_out(call);
        call->answer(no_answer_within(limit));
    }).detach();
}

}  // namespace tavrin::credentials
