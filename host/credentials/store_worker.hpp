#pragma once
// The credential store's calls, off the UI thread. The system's store can take as long as
// it likes (Linux: the Secret Service shows its unlock prompt and waits for the user;
// Windows: Credential Manager behind a slow roaming profile), and the window must go on
// drawing meanwhile. So every call runs on one worker thread, in the order the page made
// them (a store is seen by the loads after it), and its caller hears the answer, or a
// failure once the time limit has passed, whichever comes first. A call that runs out its
// limit before the worker reaches it never runs; while a call the store has not ended has
// outlived its limit, new calls fail at once (a sign-out then does not wait on the store).
//
// The worker lives as long as the process: a call the system never ends must not hold the
// program's exit, so its thread is never joined.

#include <chrono>
#include <functional>
#include <memory>

#include "bridge/command.hpp"

namespace tavrin::credentials {

inline constexpr std::chrono::seconds store_time_limit{10};

class store_worker {
  public:
    explicit store_worker(std::chrono::milliseconds limit);

    // Runs `work` on the worker; `respond` hears its result or the time-limit failure,
    // exactly once, on the worker's thread or the timer's. Any thread.
    void run(std::function<result<bridge::json>()> work, bridge::responder respond);

  private:
    struct state;
    std::chrono::milliseconds limit_;
    std::shared_ptr<state> state_;
};

// The failure a call hears when the store has not answered within `limit`.
error no_answer_within(std::chrono::milliseconds limit);
// The failure of a call made while the store has not ended a call past its limit.
error still_busy();

}  // namespace tavrin::credentials
