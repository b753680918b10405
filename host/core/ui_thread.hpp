#pragma once
// The one way to move work onto the UI thread (the thread that runs the event loop and
// owns the window and web view). Safe to call from any thread; runs `work` later, in
// posting order. Linux: the GLib main context. Windows: a message-only window made on the
// main thread as the program loads, served by that thread's message loop.

#include <functional>

namespace tavrin {

void run_on_ui(std::function<void()> work);

}  // namespace tavrin
