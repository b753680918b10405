#pragma once
// One TAVRIN per user. Two programs on one profile would run two sync clients, two
// updaters and two log writers on one replica; so the first program of a user holds a lock
// for its whole life, and a later launch hands over to it (the running window comes to the
// front) and ends.
//
// Linux: an advisory lock (flock) on "instance.lock" in the user's data folder, which the
// system lets go when the process ends however it ends, and a Unix socket "instance.sock"
// beside it that hears hand-overs; only a peer of the same user is heard. Windows: a mutex
// named for the user in the session's namespace, and a message-only window of the running
// program, found by the same name, that hears hand-overs as WM_COPYDATA.
//
// A launch that finds the lock held but cannot hand over (the running program is ending)
// waits for the lock, a few seconds at most.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <variant>

#include "core/result.hpp"
#include "instance/handover.hpp"

namespace tavrin::instance {

// How long a launch waits for the running program's answer, and then for its lock.
inline constexpr std::chrono::seconds handover_wait{10};

// The running program of the user: this process, for as long as the object lives.
class primary {
  public:
    virtual ~primary() = default;
    // Hears each later launch's hand-over from now on, on the UI thread. Call once, on the
    // UI thread, when the window is there to come forward.
    virtual void listen(std::function<void(const handover&)> on_handover) = 0;
    // Hears no more: the program is ending, and a new launch waits for its lock instead.
    virtual void stop_listening() = 0;
};

// Another program of the user took this launch's hand-over: this one ends.
struct handed_over {};

using claim_result = std::variant<std::unique_ptr<primary>, handed_over>;

// Claims the user's one program, or hands `mine` over to the program that holds it. Fails
// when neither can be done within handover_wait (or `wait`, for tests): a program that
// holds the lock and does not answer. Main thread, before anything uses the data folder.
result<claim_result> claim(const std::filesystem::path& data_dir, const handover& mine,
                           std::chrono::milliseconds wait = handover_wait);

// This launch's hand-over: the desktop's start-up token when the launcher gave one.
handover own_handover();

// The refusal of a launch whose running program does not answer.
inline constexpr std::string_view not_answering =
    "TAVRIN est déjà ouvert mais ne répond pas : fermez-le, ou attendez qu’il ait fini, puis relancez-le.";

}  // namespace tavrin::instance
