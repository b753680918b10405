/*
 * Checks the claim with both launches in one process, which works because a named mutex reports
 * that it exists already even to a second handle of the same process. This thread owns the first
 * claim's window and the later claim runs on another, so a hand-over is heard when this thread
 * serves messages. A program of this user already running in the session would make the first
 * claim fail these tests.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <future>

#include "instance/single_instance.hpp"
#include "instance/testing/primary.hpp"

namespace tavrin::instance {
namespace {

using namespace std::chrono_literals;

using testing::take_primary;

// A later launch, on a thread of its own, while this thread serves the running program's
// messages.
template <class Check>
result<claim_result> launch_while_running(const handover& mine, std::chrono::milliseconds wait, Check check) {
    auto later = std::async(std::launch::async, [&] { return claim({}, mine, wait); });
    while (later.wait_for(0ms) != std::future_status::ready) {
        // WM_COPYDATA is sent, not posted: it reaches the window procedure inside PeekMessageW
        // itself and does not come out here as a message.
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
        check();
        ::Sleep(5);
    }
    return later.get();
}

TEST(SingleInstance, ASecondLaunchHandsOverToTheRunningWindow) {
    auto running = take_primary(claim({}, {}));
    ASSERT_TRUE(running);
    std::vector<std::string> heard;
    running->listen([&heard](const handover& h) { heard.push_back(h.startup_token); });
    for (const char* token : {"token-1", ""}) {
        auto second = launch_while_running({token}, 5s, [] {});
        ASSERT_TRUE(second) << second.message();
        EXPECT_TRUE(std::holds_alternative<handed_over>(*second));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"token-1", ""}));
}

// With the window gone but the mutex still open, the later claim finds nobody to hand over to and
// tries again after each 100 ms sleep, until closing the last handle lets it make the mutex anew.
TEST(SingleInstance, ALaunchWhileTheProgramEndsWaitsForItsMutex) {
    auto ending = take_primary(claim({}, {}));
    ASSERT_TRUE(ending);
    ending->stop_listening();
    const auto stopped_at = std::chrono::steady_clock::now();
    auto next = launch_while_running({}, 5s, [&] {
        if (ending && std::chrono::steady_clock::now() - stopped_at > 300ms) ending.reset();
    });
    ASSERT_TRUE(next) << next.message();
    auto* became = std::get_if<std::unique_ptr<primary>>(&*next);
    EXPECT_TRUE(became && *became);
}

TEST(SingleInstance, ARunningProgramThatDoesNotAnswerIsAClearFailure) {
    auto hung = take_primary(claim({}, {}));
    ASSERT_TRUE(hung);
    // This thread serves no messages while the later launch waits.
    auto second = std::async(std::launch::async, [] { return claim({}, {}, 300ms); }).get();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.message(), not_answering);
}

}  // namespace
}  // namespace tavrin::instance
