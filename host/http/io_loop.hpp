#pragma once
// The one I/O thread of the HTTP bridge: it runs libcurl's multi interface for every
// transfer and the small tasks other threads hand it. All transfer state is touched on this
// thread only, so none of it needs a lock.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/result.hpp"
#include "http/curl_ptr.hpp"

namespace tavrin::http {

class io_loop {
  public:
    using task = std::function<void()>;
    // Called on the I/O thread when a transfer ends, still attached to the multi handle.
    using done_handler = std::function<void(CURL*, CURLcode)>;

    static result<std::unique_ptr<io_loop>> start(done_handler on_done);
    ~io_loop();
    io_loop(const io_loop&) = delete;
    io_loop& operator=(const io_loop&) = delete;

    // Any thread. Tasks run in the order they were posted.
    void post(task t);
    // Runs the tasks already posted, then ends the thread. Idempotent.
    void stop();

    // I/O thread (or any thread once stopped).
    [[nodiscard]] CURLM* multi() const { return multi_.get(); }

  private:
    io_loop() = default;
    void run();
    struct pass {
        bool ran_tasks;
        bool stopping;
    };
    pass run_tasks();

    multi_ptr multi_;
    done_handler on_done_;
    std::mutex mutex_;
    std::deque<task> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavrin::http
