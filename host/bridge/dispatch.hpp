#pragma once
// Turns one message from the page into one command call and its answer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/message.hpp"
#include "bridge/registry.hpp"

namespace tavrin::bridge {

// Decides whether a caller may run a command; answers the entry to run or the refusal.
using admission = std::function<result<const entry*>(std::string_view command, const caller& from)>;

// What the page gets back from a command that succeeded.
struct page_reply {
    enum class form { json, bytes };
    form kind;
    std::vector<std::uint8_t> body;  // JSON text, or the answer's bytes
};

// The answer to the page: the reply, or the error text.
using page_answer = std::function<void(result<page_reply>)>;

// The reply for a command's answer: the bytes alone when the whole answer is binary, JSON
// text otherwise (binary values inside it as {"$bytes": "<base64>"}).
page_reply reply_for(json answer);

// Runs on the UI thread. `answer` is called exactly once, on the UI thread; a malformed
// message, a refusal or a failing command all become an error text, never a crash.
void dispatch(std::string_view message, attached_bytes attached, const caller& from, const admission& admit,
              page_answer answer, channel_sender emit);

}  // namespace tavrin::bridge
