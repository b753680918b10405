#pragma once
// Work for the UI thread once a delay has passed, from a waiting thread of its own, so that
// neither platform's event loop needs a timer of ours. Destroying the delay ends its wait
// without running the work.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrin {

class ui_delay {
  public:
    ui_delay() = default;
    ui_delay(const ui_delay&) = delete;
    ui_delay& operator=(const ui_delay&) = delete;
    ~ui_delay() { stop(); }

    // Runs `work` on the UI thread (run_on_ui) after `delay`, replacing a wait still running.
    // Any thread.
    void start(std::chrono::milliseconds delay, std::function<void()> work);

  private:
    void stop();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread waiter_;
};

}  // namespace tavrin
