#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/ui_thread.hpp"

namespace tavrin {
namespace {

// Runs this thread's message loop, as the window's event loop does, until WM_QUIT.
void run_message_loop() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
}

TEST(UiThread, WorkFromOtherThreadsRunsOnTheLoopThreadInPostingOrder) {
    const DWORD ui = ::GetCurrentThreadId();
    std::vector<int> ran;
    bool all_on_ui = true;
    // More pieces than a thread's message quota (10000) holds.
    constexpr int per_thread = 6000;
    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i)
                run_on_ui([&, value = t * per_thread + i] {
                    all_on_ui = all_on_ui && ::GetCurrentThreadId() == ui;
                    ran.push_back(value);
                });
        });
    for (auto& p : posters) p.join();
    run_on_ui([] { ::PostQuitMessage(0); });
    run_message_loop();

    ASSERT_EQ(ran.size(), 2u * per_thread);
    EXPECT_TRUE(all_on_ui);
    // Each thread's pieces ran in the order it posted them.
    int last[2] = {-1, per_thread - 1};
    for (int value : ran) {
        const int t = value / per_thread;
        EXPECT_GT(value, last[t]);
        last[t] = value;
    }
}

TEST(UiThread, WorkThatRunsAModalLoopLetsTheQueueGoOnInOrder) {
    std::vector<std::string> ran;
    run_on_ui([&] {
        ran.push_back("modal start");
        // Stands for a dialog's loop: it dispatches messages until told to stop.
        run_message_loop();
        ran.push_back("modal end");
        ::PostQuitMessage(0);  // ends the outer loop
    });
    run_on_ui([&] { ran.push_back("second"); });
    run_on_ui([&] {
        ran.push_back("third");
        ::PostQuitMessage(0);  // ends the inner loop
    });
    run_message_loop();
    EXPECT_EQ(ran, (std::vector<std::string>{"modal start", "second", "third", "modal end"}));
}

}  // namespace
}  // namespace tavrin
