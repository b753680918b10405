// The window search against windows that come and go, as WebKit's and the program's own
// windows do at start-up: a window destroyed between being listed and being asked about
// must neither end the search nor hide the window looked for.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include <string>

#include "x_windows.hpp"

namespace {

// Another client that keeps opening and closing named windows until it is killed;
// returns once its first windows are up.
pid_t start_churn() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
        close(ready[1]);
        char byte = 0;
        const bool started = pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        return started ? pid : -1;
    }
    close(ready[0]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) _exit(2);
    for (bool first = true;; first = false) {
        Window batch[20];
        for (Window& w : batch) {
            w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            XStoreName(d, w, "churn");
            XMapWindow(d, w);
        }
        XSync(d, False);
        if (first && write(ready[1], "r", 1) != 1) _exit(2);
        for (Window w : batch) XDestroyWindow(d, w);
        XSync(d, False);
    }
}

// One connection for the whole suite: an X server without clients resets itself, and a
// connection asked for meanwhile fails.
class WindowSearch : public testing::Test {
protected:
    static void SetUpTestSuite() { d = XOpenDisplay(nullptr); }
    static void TearDownTestSuite() {
        if (d) XCloseDisplay(d);
    }
    void SetUp() override {
        ASSERT_NE(d, nullptr) << "needs an X display";
        bench::ignore_vanished_windows();
    }
    static Display* d;
};
Display* WindowSearch::d = nullptr;

Window painted_window(Display* d, const char* title, unsigned long rgb) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, rgb);
    XStoreName(d, w, title);
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

TEST_F(WindowSearch, FindsItsWindowWhileOthersVanish) {
    const pid_t churn = start_churn();
    ASSERT_GT(churn, 0);
    // Above the churn's first windows: a search for it walks past windows being destroyed.
    const Window target = painted_window(d, "looked-for", 0xb87333);
    int right = 0;
    for (int i = 0; i < 500; ++i) {
        right += bench::find_window(d, DefaultRootWindow(d), "looked-for") == target;
        right += bench::find_window(d, DefaultRootWindow(d), "no window has this title") == 0;
    }
    kill(churn, SIGKILL);
    waitpid(churn, nullptr, 0);
    EXPECT_EQ(right, 1000);
}

TEST_F(WindowSearch, AWindowGoneIsNotDrawnAndIsSearchedAgain) {
    const Window first = painted_window(d, "replaced", 0xb87333);
    EXPECT_TRUE(bench::shows_colour(d, first, 0, 0, 10, 10, 0xb87333));
    EXPECT_FALSE(bench::vanished(first));
    XDestroyWindow(d, first);
    XSync(d, False);
    EXPECT_FALSE(bench::shows_colour(d, first, 0, 0, 10, 10, 0xb87333));
    EXPECT_TRUE(bench::vanished(first));
    EXPECT_EQ(bench::find_window(d, DefaultRootWindow(d), "replaced"), 0u);
}

}  // namespace
