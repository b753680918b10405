#include <windows.h>

#include <deque>
#include <mutex>

#include "core/ui_thread.hpp"

namespace tavrin {
namespace {

constexpr UINT next_message = WM_APP + 1;

// Work waits in one queue; at most one message at a time asks the UI thread for the next
// piece, so the thread's message quota never limits posting. The message goes to a
// message-only window rather than to the thread: modal loops (a resize, a dialog) dispatch
// window messages but drop thread ones.
class ui_queue {
  public:
    // Made while the program loads, on its main thread: the thread that runs the event loop.
    ui_queue() {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &ui_queue::receive;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"com.tavrin.app.ui-queue";
        ::RegisterClassExW(&type);
        window_ = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    type.hInstance, nullptr);
    }

    void post(std::function<void()> work) {
        const std::lock_guard hold(lock_);
        waiting_.push_back(std::move(work));
        if (!asked_) asked_ = ::PostMessageW(window_, next_message, 0, 0) != 0;
    }

  private:
    static LRESULT CALLBACK receive(HWND window, UINT message, WPARAM w, LPARAM l);

    // One piece of work per message, the next message posted before it runs: work that
    // runs a modal loop of its own lets the queue go on, still in order.
    void run_next() {
        std::function<void()> work;
        {
            const std::lock_guard hold(lock_);
            asked_ = false;
            if (waiting_.empty()) return;
            work = std::move(waiting_.front());
            waiting_.pop_front();
            if (!waiting_.empty()) asked_ = ::PostMessageW(window_, next_message, 0, 0) != 0;
        }
        work();
    }

    std::mutex lock_;
    std::deque<std::function<void()>> waiting_;
    bool asked_ = false;
    HWND window_ = nullptr;
};

ui_queue the_queue;

LRESULT CALLBACK ui_queue::receive(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != next_message) return ::DefWindowProcW(window, message, w, l);
    the_queue.run_next();
    return 0;
}

}  // namespace

void run_on_ui(std::function<void()> work) { the_queue.post(std::move(work)); }

}  // namespace tavrin
