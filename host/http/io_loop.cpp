/*
 * Runs libcurl's multi interface and a queue of tasks on one thread, so that transfer state has a
 * single owner. Callers hand work in through post() and its two variants, which share tasks_ and
 * closed_ under the mutex; wake() then cuts the thread's wait short. run() takes the tasks before
 * it drives the transfers, so a transfer attached by a task starts in the same pass. open() must
 * succeed before anything uses multi().
 */
#include "http/io_loop.hpp"

#include <future>
#include <thread>

namespace tavrin::http {
namespace {

// The engine on a thread of its own: each pass runs the posted tasks, then libcurl's
// transfers, then waits for sockets, timers or post().
class thread_loop final : public io_loop {
  public:
    result<void> begin() {
        if (auto ok = open(); !ok) return ok;
        thread_ = std::thread([this] { run(); });
        return {};
    }
    // Named with its class because virtual dispatch does not reach further down from a destructor;
    // after an earlier stop() the thread is already joined and nothing is left to wait for.
    ~thread_loop() override { thread_loop::stop(); }

    void stop() override {
        {
            const std::lock_guard guard(mutex_);
            stopping_ = true;
        }
        // Null when open() failed in begin(): no thread was started then.
        if (!multi()) return;
        curl_multi_wakeup(multi());
        if (thread_.joinable()) thread_.join();
    }

  private:
    void wake() override { curl_multi_wakeup(multi()); }
    [[nodiscard]] bool on_engine_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }
    bool run_here(const task& t) override {
        if (!on_engine_thread()) return false;
        t();
        return true;
    }

    bool stopping() {
        const std::lock_guard guard(mutex_);
        return stopping_;
    }

    void run() {
        for (;;) {
            // Read before the tasks run: a task queued ahead of stop() is then taken by this
            // pass's run_tasks(), and the loop leaves only after a pass that found the queue
            // empty.
            const bool stopping_now = stopping();
            const bool ran = run_tasks();
            if (stopping_now && !ran) break;
            int running = 0;
            curl_multi_perform(multi(), &running);
            finish_transfers();
            // The wait ends early on socket activity, on libcurl's own timers and on post().
            if (!stopping_now) curl_multi_poll(multi(), nullptr, 0, 1000, nullptr);
        }
        // Tasks posted while the last pass ended still run: someone may be waiting for one.
        for (auto& t : close_queue()) t();
    }

    std::mutex mutex_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

result<std::unique_ptr<io_loop>> io_loop::start() {
    auto loop = std::make_unique<thread_loop>();
    if (auto ok = loop->begin(); !ok) return ok.take_error();
    return std::unique_ptr<io_loop>(std::move(loop));
}

result<void> io_loop::open() {
    if (!library_.ok()) return fail("libcurl cannot be initialised");
    multi_.reset(curl_multi_init());
    if (!multi_) return fail("libcurl cannot create a multi handle");
    return {};
}

void io_loop::post(task t) {
    {
        const std::lock_guard guard(mutex_);
        tasks_.push_back(std::move(t));
    }
    wake();
}

void io_loop::run_or_post(task t) {
    if (!on_engine_thread()) return post(std::move(t));
    t();
    settle();
}

void io_loop::run_and_wait(const task& t) {
    if (run_here(t)) return;
    std::promise<void> done;
    bool queued = false;
    {
        const std::lock_guard guard(mutex_);
        if (!closed_) {
            // Capturing by reference works because this call stays blocked until set_value(),
            // which keeps both alive.
            tasks_.emplace_back([&t, &done] {
                t();
                done.set_value();
            });
            queued = true;
        }
    }
    // closed_ is tested under the lock close_queue() takes, so a task is either queued in time to
    // be drained or run here.
    if (!queued) return t();
    wake();
    done.get_future().wait();
}

CURLMcode io_loop::attach(CURL* easy, exchange& owner) {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &owner);
    return curl_multi_add_handle(multi_.get(), easy);
}

bool io_loop::run_tasks() {
    std::deque<task> batch;
    {
        const std::lock_guard guard(mutex_);
        // Swapped out so that tasks run without the mutex and may post() more, which wait for the
        // next pass.
        batch.swap(tasks_);
    }
    for (auto& t : batch) t();
    return !batch.empty();
}

void io_loop::finish_transfers() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
        if (owner) static_cast<exchange*>(owner)->finish(msg->data.result);
    }
}

std::deque<io_loop::task> io_loop::close_queue() {
    const std::lock_guard guard(mutex_);
    closed_ = true;
    return std::exchange(tasks_, {});
}

}  // namespace tavrin::http
