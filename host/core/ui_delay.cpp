/*
 * Each start gives the delay its own thread, which sleeps on wake_ until the time is up or stop
 * sets stopped_.
 */
#include "core/ui_delay.hpp"

#include "core/ui_thread.hpp"

namespace tavrin {

void ui_delay::start(std::chrono::milliseconds delay, std::function<void()> work) {
    // The old waiter must be joined before stopped_ is cleared, or it could miss the stop;
    // assigning over a joinable thread would also end the program.
    stop();
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    waiter_ = std::thread([this, delay, work = std::move(work)]() mutable {
        std::unique_lock lock(mutex_);
        if (!wake_.wait_for(lock, delay, [this] { return stopped_; })) run_on_ui(std::move(work));
    });
}

void ui_delay::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
    if (waiter_.joinable()) waiter_.join();
}

}  // namespace tavrin
