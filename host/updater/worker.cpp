#include "updater/worker.hpp"

#include <exception>

namespace tavrin::updater {

worker::worker() : thread_([this] { run(); }) {}

worker::~worker() {
    {
        const std::lock_guard hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void worker::post(job j) {
    {
        const std::lock_guard hold(lock_);
        jobs_.push_back(std::move(j));
    }
    wake_.notify_one();
}

void worker::run() {
    for (;;) {
        job next;
        {
            std::unique_lock hold(lock_);
            wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            next(stop_);
        } catch (const std::exception&) {
            // A job that failed even to answer (out of memory while answering): its caller
            // gets no answer, but the program and the later jobs go on.
        }
    }
}

}  // namespace tavrin::updater
