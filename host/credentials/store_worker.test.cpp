#include "credentials/store_worker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::credentials {
namespace {

using namespace std::chrono_literals;
using bridge::json;

// What the callers heard, in the order they heard it.
struct answers {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> heard;

    bridge::responder to(std::string who) {
        return [this, who](result<json> r) {
            const std::lock_guard hold(lock);
            heard.push_back(who + ": " + (r ? r->dump() : r.message()));
            changed.notify_all();
        };
    }
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock hold(lock);
        changed.wait_for(hold, 10s, [&] { return heard.size() >= count; });
        return heard;
    }
};

TEST(StoreWorker, AnswersEachCallInTheOrderTheyCame) {
    store_worker worker(10s);
    answers a;
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i)
        worker.run([i, &ran]() -> result<json> { return ran.push_back(i), json(i); }, a.to("call " + std::to_string(i)));
    worker.run([]() -> result<json> { return fail("Platform secure storage failure: locked"); }, a.to("call 3"));
    EXPECT_EQ(a.wait_for(4), (std::vector<std::string>{"call 0: 0", "call 1: 1", "call 2: 2",
                                                         "call 3: Platform secure storage failure: locked"}));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// The Secret Service's unlock prompt held the window until the user answered it: the caller
// is never held, hears the time-limit failure, and a call queued behind the stuck one that
// ran out its own limit meanwhile never runs; the store answers again once it is free.
TEST(StoreWorker, AStoreThatDoesNotAnswerFailsItsCallersAtTheTimeLimit) {
    store_worker worker(200ms);
    answers a;
    std::promise<void> prompt_answered;
    auto prompt = prompt_answered.get_future().share();
    bool queued_ran = false;

    const auto started = std::chrono::steady_clock::now();
    worker.run([prompt]() -> result<json> { return prompt.wait(), json("late key"); }, a.to("stuck"));
    worker.run([&queued_ran]() -> result<json> { return queued_ran = true, json(nullptr); }, a.to("queued"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms) << "the caller waited for the store";

    const std::string late = no_answer_within(200ms).message;
    // Both limits end together, in either order.
    auto heard = a.wait_for(2);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"queued: " + late, "stuck: " + late}));
    // Until the store ends the stuck call, a new one fails at once.
    const auto asked = std::chrono::steady_clock::now();
    worker.run([]() -> result<json> { return json("unused"); }, a.to("meanwhile"));
    EXPECT_EQ(a.wait_for(3).back(), "meanwhile: " + still_busy().message);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms);

    prompt_answered.set_value();
    const auto free_again = std::chrono::steady_clock::now() + 5s;
    std::string last;
    // The worker lets go of the stuck call a moment after the prompt is answered.
    for (int n = 0; std::chrono::steady_clock::now() < free_again; ++n) {
        worker.run([]() -> result<json> { return json("key"); }, a.to("after"));
        last = a.wait_for(4 + static_cast<std::size_t>(n)).back();
        if (last == "after: \"key\"") break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(last, "after: \"key\"");
    EXPECT_FALSE(queued_ran);
}

}  // namespace
}  // namespace tavrin::credentials
