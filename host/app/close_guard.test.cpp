/*
 * Drives the guard through a fake window whose hooks count calls and store the delayed work
 * instead of starting a timer. Each test asks to close and checks the answer along with what the
 * hooks recorded.
 */
#include "app/close_guard.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::app {
namespace {

struct fake_window {
    bool page_listens = true;
    int told = 0;
    int closed_again = 0;
    std::vector<std::chrono::milliseconds> delays;
    std::function<void()> pending;

    // The hooks capture this, so the fake window has to outlive the guard and stay where it is.
    close_guard guard() {
        return close_guard({
            .tell_page = [this] {
                if (page_listens) ++told;
                return page_listens;
            },
            .after =
                [this](std::chrono::milliseconds delay, std::function<void()> work) {
                    delays.push_back(delay);
                    // Kept, not run: a test lets the bound pass by calling pending itself.
                    pending = std::move(work);
                },
            .close_window = [this] { ++closed_again; },
        });
    }
};

TEST(close_guard, closes_at_once_when_no_page_listens) {
    fake_window window;
    window.page_listens = false;
    auto guard = window.guard();
    EXPECT_TRUE(guard.allow_close());
    EXPECT_TRUE(window.delays.empty());
}

TEST(close_guard, tells_the_page_once_and_lets_its_own_close_through) {
    fake_window window;
    auto guard = window.guard();
    EXPECT_FALSE(guard.allow_close());
    EXPECT_EQ(window.told, 1);
    // The page done (or the user insisting): the next request closes.
    EXPECT_TRUE(guard.allow_close());
    EXPECT_EQ(window.told, 1);
}

TEST(close_guard, closes_once_the_bound_has_passed_without_the_page) {
    fake_window window;
    auto guard = window.guard();
    EXPECT_FALSE(guard.allow_close());
    // Exactly one wait was scheduled; ASSERT also keeps the next line from calling an empty
    // pending, which would throw.
    ASSERT_EQ(window.delays, std::vector{close_wait_bound});
    window.pending();
    EXPECT_EQ(window.closed_again, 1);
    EXPECT_TRUE(guard.allow_close());
}

}  // namespace
}  // namespace tavrin::app
