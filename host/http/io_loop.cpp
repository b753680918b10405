/*
 * Drives libcurl from one thread that, round after round, takes the whole task queue, moves
 * transfer data, hands finished transfers to the handler and waits. Other threads share only the
 * queue and the stop flag with it, both under the mutex, and wake its wait after changing them.
 */
#include "http/io_loop.hpp"

namespace tavrin::http {

result<std::unique_ptr<io_loop>> io_loop::start(done_handler on_done) {
    std::unique_ptr<io_loop> loop(new io_loop());
    loop->multi_.reset(curl_multi_init());
    if (!loop->multi_) return fail("libcurl cannot create a multi handle");
    loop->on_done_ = std::move(on_done);
    loop->thread_ = std::thread([raw = loop.get()] { raw->run(); });
    return loop;
}

io_loop::~io_loop() { stop(); }

void io_loop::post(task t) {
    {
        const std::lock_guard guard(mutex_);
        tasks_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_.get());
}

void io_loop::stop() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_.get());
    if (thread_.joinable()) thread_.join();
}

io_loop::pass io_loop::run_tasks() {
    std::deque<task> batch;
    bool stopping = false;
    {
        const std::lock_guard guard(mutex_);
        batch.swap(tasks_);
        stopping = stopping_;
    }
    // Run outside the lock, so a task may itself call post() without deadlock.
    for (auto& t : batch) t();
    return {!batch.empty(), stopping};
}

void io_loop::run() {
    for (;;) {
        const pass p = run_tasks();
        // Ends only on a round that found no tasks, so work queued by the last batch still runs.
        if (p.stopping && !p.ran_tasks) return;
        int running = 0;
        curl_multi_perform(multi_.get(), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left))
            if (msg->msg == CURLMSG_DONE) on_done_(msg->easy_handle, msg->data.result);
        // The wait ends early on socket activity, on libcurl's own timers and on post().
        if (!p.stopping) curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    }
}

}  // namespace tavrin::http
