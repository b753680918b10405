#include "http/io_loop.hpp"

#include <future>

namespace tavrin::http {

result<std::unique_ptr<io_loop>> io_loop::start() {
    std::unique_ptr<io_loop> loop(new io_loop());
    if (!loop->library_.ok()) return fail("libcurl cannot be initialised");
    loop->multi_.reset(curl_multi_init());
    if (!loop->multi_) return fail("libcurl cannot create a multi handle");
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

void io_loop::run_and_wait(const task& t) {
    std::promise<void> done;
    bool queued = false;
    {
        const std::lock_guard guard(mutex_);
        if (!stopped_) {
            tasks_.emplace_back([&t, &done] {
                t();
                done.set_value();
            });
            queued = true;
        }
    }
    if (!queued) return t();
    curl_multi_wakeup(multi_.get());
    done.get_future().wait();
}

void io_loop::stop() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_.get());
    if (thread_.joinable()) thread_.join();
}

CURLMcode io_loop::attach(CURL* easy, exchange& owner) {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &owner);
    return curl_multi_add_handle(multi_.get(), easy);
}

io_loop::pass io_loop::run_tasks() {
    std::deque<task> batch;
    bool stopping = false;
    {
        const std::lock_guard guard(mutex_);
        batch.swap(tasks_);
        stopping = stopping_;
    }
    for (auto& t : batch) t();
    return {!batch.empty(), stopping};
}

void io_loop::run() {
    for (;;) {
        const pass p = run_tasks();
        if (p.stopping && !p.ran_tasks) break;
        int running = 0;
        curl_multi_perform(multi_.get(), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            void* owner = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
            if (owner) static_cast<exchange*>(owner)->finish(msg->data.result);
        }
        // The wait ends early on socket activity, on libcurl's own timers and on post().
        if (!p.stopping) curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    }
    // Tasks posted while the last pass ended still run: someone may be waiting for one.
    std::deque<task> late;
    {
        const std::lock_guard guard(mutex_);
        stopped_ = true;
        late.swap(tasks_);
    }
    for (auto& t : late) t();
}

}  // namespace tavrin::http
