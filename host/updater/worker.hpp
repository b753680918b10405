#pragma once
// One background thread that runs the updater's jobs in order, so network and file work
// never holds the UI thread. Destroying it stops the running job's transfers and drops
// the jobs still waiting.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrin::updater {

class worker {
  public:
    using job = std::function<void(const std::atomic<bool>& stop)>;

    worker();
    ~worker();
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    void post(job j);  // any thread

  private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<job> jobs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace tavrin::updater
