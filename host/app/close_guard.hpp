#pragma once
// Closing the main window waits for the page. A page that listens to close_requested_event
// hears it and finishes what it holds back (deletions still waiting for "Annuler" are sent
// or kept for later) before it closes the window itself. The wait is bounded: once the
// bound has passed, or at the next request to close (the page done, or the user
// insisting), the window closes. With no page listening it closes at once.

#include <chrono>
#include <functional>
#include <string_view>

namespace tavrin::app {

inline constexpr std::string_view close_requested_event = "tavrin://close-requested";
// Longer than the page's own wait for its deletions, so that the page ends it in time.
inline constexpr std::chrono::milliseconds close_wait_bound{6000};

class close_guard {
  public:
    struct hooks {
        // Tells the page that the window is asked to close; false when no page listens.
        std::function<bool()> tell_page;
        // Runs `work` on the UI thread once `delay` has passed.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> after;
        // Asks the window to close again; the guard lets that request through.
        std::function<void()> close_window;
    };

    explicit close_guard(hooks h, std::chrono::milliseconds bound = close_wait_bound) : hooks_(std::move(h)), bound_(bound) {}

    // The window is asked to close (by the page, the user or the desktop). UI thread.
    // Answers whether it may close now; when not, the page was told and the window is
    // closed later through close_window.
    bool allow_close();

  private:
    hooks hooks_;
    std::chrono::milliseconds bound_;
    bool waiting_ = false;
};

}  // namespace tavrin::app
