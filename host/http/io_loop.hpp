#pragma once
// The host's one HTTP engine: a thread that runs libcurl's multi interface for every
// transfer the host makes (the HTTP bridge's and the updater's) and the small tasks other
// threads hand it. All transfer state is touched on this thread only, so none of it needs
// a lock.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/result.hpp"
#include "http/curl_ptr.hpp"

namespace tavrin::http {

// What a handle attached to the engine belongs to (its CURLOPT_PRIVATE): told on the I/O
// thread when libcurl ends the transfer, the handle still attached.
class exchange {
  public:
    virtual void finish(CURLcode code) = 0;

  protected:
    ~exchange() = default;
};

class io_loop {
  public:
    using task = std::function<void()>;

    static result<std::unique_ptr<io_loop>> start();
    ~io_loop();
    io_loop(const io_loop&) = delete;
    io_loop& operator=(const io_loop&) = delete;

    // Any thread. Tasks run in the order they were posted.
    void post(task t);
    // Any thread but the I/O thread: runs `t` there after the tasks posted before it, and
    // returns once it has run (at once, on this thread, when the loop has stopped).
    void run_and_wait(const task& t);
    // Runs the tasks already posted, then ends the thread. Idempotent.
    void stop();

    // I/O thread (or any thread once stopped).
    [[nodiscard]] CURLM* multi() const { return multi_.get(); }
    // Adds `easy` to the multi handle on behalf of `owner`. I/O thread.
    [[nodiscard]] CURLMcode attach(CURL* easy, exchange& owner);

  private:
    io_loop() = default;
    void run();
    struct pass {
        bool ran_tasks;
        bool stopping;
    };
    pass run_tasks();

    curl_library library_;  // first in, last out
    multi_ptr multi_;
    std::mutex mutex_;
    std::deque<task> tasks_;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace tavrin::http
