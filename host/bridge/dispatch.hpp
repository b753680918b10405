#pragma once
// Turns one message from the page into one command call and its answer.

#include <functional>
#include <string>
#include <string_view>

#include "bridge/registry.hpp"

namespace tavrin::bridge {

// Decides whether a caller may run a command; answers the entry to run or the refusal.
using admission = std::function<result<const entry*>(std::string_view command, const caller& from)>;

// The answer to the page: the JSON text of the result, or the error text.
using page_answer = std::function<void(result<std::string>)>;

// Runs on the UI thread. `answer` is called exactly once, on the UI thread; a malformed
// message, a refusal or a failing command all become an error text, never a crash.
void dispatch(std::string_view message, const caller& from, const admission& admit, page_answer answer,
              channel_sender emit);

}  // namespace tavrin::bridge
