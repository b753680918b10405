#include <glib.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/testing/files.hpp"
#include "instance/single_instance.hpp"
#include "instance/testing/primary.hpp"

namespace tavrin::instance {
namespace {

using namespace std::chrono_literals;

using testing::take_primary;

// A later launch, on a thread of its own, while this thread runs the running program's loop.
template <class Check>
result<claim_result> launch_while_running(const std::filesystem::path& folder, const handover& mine,
                                          std::chrono::milliseconds wait, Check check) {
    auto later = std::async(std::launch::async, [&] { return claim(folder, mine, wait); });
    while (later.wait_for(0ms) != std::future_status::ready) {
        g_main_context_iteration(nullptr, FALSE);
        check();
        std::this_thread::sleep_for(5ms);
    }
    return later.get();
}

// Two programs of one user ran two sync clients, two updaters and two log writers on one
// profile: the second launch hands over, with its start-up token, and ends.
TEST(SingleInstance, ASecondLaunchHandsOverToTheRunningProgram) {
    test_files::scratch data;
    auto running = take_primary(claim(data.path(), {}));
    ASSERT_TRUE(running);
    std::vector<std::string> heard;
    running->listen([&heard](const handover& h) { heard.push_back(h.startup_token); });

    for (const char* token : {"gnome-shell/TAVRIN/1-0-host_TIME42", ""}) {
        auto second = launch_while_running(data.path(), {token}, 5s, [] {});
        ASSERT_TRUE(second) << second.message();
        EXPECT_TRUE(std::holds_alternative<handed_over>(*second));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"gnome-shell/TAVRIN/1-0-host_TIME42", ""}));
}

// A restart, or an end-to-end scenario that starts the program again on the same folder:
// the new launch takes over once the old program has let go, and a dead program's socket
// is no obstacle.
TEST(SingleInstance, ALaunchWhileTheProgramEndsWaitsForItsLock) {
    test_files::scratch data;
    auto ending = take_primary(claim(data.path(), {}));
    ASSERT_TRUE(ending);
    ending->stop_listening();
    const auto stopped_at = std::chrono::steady_clock::now();
    auto next = launch_while_running(data.path(), {}, 5s, [&] {
        if (ending && std::chrono::steady_clock::now() - stopped_at > 300ms) ending.reset();
    });
    ASSERT_TRUE(next) << next.message();
    auto* became = std::get_if<std::unique_ptr<primary>>(&*next);
    ASSERT_TRUE(became && *became);
    became->reset();

    test_files::write_file(data.path() / "instance.sock", "left by a killed program");
    EXPECT_TRUE(take_primary(claim(data.path(), {})));
}

// Never stuck behind a program that holds the lock and does not answer.
TEST(SingleInstance, ARunningProgramThatDoesNotAnswerIsAClearFailure) {
    test_files::scratch data;
    auto hung = take_primary(claim(data.path(), {}));
    ASSERT_TRUE(hung);  // never listens: its loop does not run
    const auto started = std::chrono::steady_clock::now();
    auto second = claim(data.path(), {}, 300ms);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.message(), not_answering);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

}  // namespace
}  // namespace tavrin::instance
