#pragma once
// The lane host's end of the wire (lane/frames.hpp): frames read from standard input on a
// thread of their own and handed to the UI thread one by one, frames written to standard
// output from the UI thread. Both ends must be pipes, or sockets whose peer is the parent
// process: the lane host takes frames from the process that started it and from nothing else.

#include <functional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "lane/frames.hpp"

namespace tavrin::lane {

// Takes the two pipes for the wire, fails unless both come from the parent. Standard input becomes
// /dev/null and standard output the error output, so that neither the host's log lines nor
// a program it starts (the default browser) can read or write a frame.
result<void> claim_parent_pipes();

// Reads frames until the input ends or cannot be read on; each one reaches `take` on the UI
// thread, then `ended` once, with why it ended.
void read_frames_on_thread(std::function<void(std::string payload)> take, std::function<void(std::string why)> ended);

// Writes one frame. UI thread. False once the output is gone.
bool write_frame(char kind, std::string_view body);

}  // namespace tavrin::lane
