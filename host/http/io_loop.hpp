#pragma once
// The host's one HTTP engine: libcurl's multi interface for every transfer the host makes
// (the HTTP bridge's and the updater's), and the small tasks other threads hand it. All
// transfer state is touched on the engine's thread only, so none of it needs a lock.
//
// Two ways to run it, behind one interface:
// - a thread of its own (start()), polling the multi handle;
// - on Linux, the UI thread's GLib main context (start_on_ui()): libcurl's sockets and
//   timers become sources of that context (curl_multi_socket_action), so that a page's
//   request is taken, sent and answered on the thread that receives it and replies to
//   the page, without a hop to another thread and back. On Windows start_on_ui() is a
//   thread of its own, as start().

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "http/curl_ptr.hpp"

namespace tavrin::http {

// What a handle attached to the engine belongs to (its CURLOPT_PRIVATE): told on the
// engine's thread when libcurl ends the transfer, the handle still attached.
class exchange {
  public:
    virtual void finish(CURLcode code) = 0;

  protected:
    ~exchange() = default;
};

class io_loop {
  public:
    using task = std::function<void()>;

    // On a thread of its own.
    static result<std::unique_ptr<io_loop>> start();
    // On the UI thread's event loop where the platform allows it (see above).
    static result<std::unique_ptr<io_loop>> start_on_ui();
    // Linux: on `context` (a GMainContext*), which some thread iterates. Tests use this
    // with a context of their own.
    static result<std::unique_ptr<io_loop>> start_on_context(void* context);

    virtual ~io_loop() = default;
    io_loop(const io_loop&) = delete;
    io_loop& operator=(const io_loop&) = delete;

    // Any thread. Tasks run on the engine's thread, in the order they were posted, never
    // from within this call.
    void post(task t);
    // Runs `t` at once when called on the engine's thread (outside libcurl's callbacks),
    // otherwise posts it.
    void run_or_post(task t);
    // Runs `t` on the engine's thread after the tasks posted before it, and returns once it
    // has run; at once when called on the engine's thread (the tasks posted before then run
    // later), or on the calling thread when nothing runs the engine any more.
    void run_and_wait(const task& t);
    // Runs the tasks already posted, then ends. Idempotent.
    virtual void stop() = 0;

    // The engine's thread (or any thread once stopped).
    [[nodiscard]] CURLM* multi() const { return multi_.get(); }
    // Adds `easy` to the multi handle on behalf of `owner`.
    [[nodiscard]] CURLMcode attach(CURL* easy, exchange& owner);

  protected:
    io_loop() = default;
    [[nodiscard]] result<void> open();
    // Makes the engine's thread run the posted tasks soon. Any thread.
    virtual void wake() = 0;
    [[nodiscard]] virtual bool on_engine_thread() const = 0;
    // Runs `t` on the calling thread when it may act as the engine's thread (it is, or no
    // thread runs the engine at the moment); false when it may not.
    virtual bool run_here(const task& t) = 0;
    // Called on the engine's thread after a task that ran at once: libcurl's work that the
    // task made due now (a request to send) may be done here rather than a turn later.
    virtual void settle() {}
    // Runs the tasks posted so far; false when there were none.
    bool run_tasks();
    // Tells the owners of the transfers libcurl has ended.
    void finish_transfers();
    // From now on run_and_wait() runs its task on the calling thread; answers the tasks
    // posted but not run, for the caller to run.
    std::deque<task> close_queue();

  private:
    curl_library library_;  // first in, last out
    multi_ptr multi_;
    std::mutex mutex_;
    std::deque<task> tasks_;
    bool closed_ = false;
};

}  // namespace tavrin::http
