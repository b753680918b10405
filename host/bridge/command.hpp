#pragma once
// What a bridge command sees of one call from the page, and how it answers.
//
// Wire form (page side lives in the bridge script): every call is one JSON text
//   {"id": <number>, "cmd": "<command identifier>", "args": {<named arguments>}}
// answered with a JSON value or rejected with one error text. Binary values travel as
// {"$bytes": "<base64>"} inside JSON; a command whose whole answer is bytes (a JSON binary
// value, see bytes_value) has them sent raw. A page-side channel (a callback the page
// created to receive a stream of messages) travels as {"$channel": <number>}.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/channel_message.hpp"
#include "core/result.hpp"

namespace tavrin::bridge {

using json = nlohmann::json;

// Who is calling, filled in by the dispatcher from the web view that sent the message.
struct caller {
    std::string window_label;  // "main" for the main window
    std::string page_url;      // the calling page's current URL
    std::string origin;        // that URL's origin, e.g. "tavrin://localhost"
};

// Answers the call. Call it exactly once, from any thread; the dispatcher moves the
// answer to the UI thread before it reaches the page.
using responder = std::function<void(result<json>)>;

// Sends one message to a page-side channel. Any thread; messages keep their order.
using channel_sender = std::function<void(std::uint64_t channel_id, channel_message message)>;

struct call {
    std::string command;
    json args;  // always an object
    caller from;
    responder respond;
    channel_sender emit;
};

// Runs on the UI thread. Long work must move elsewhere and respond from there.
using handler = std::function<void(call)>;

}  // namespace tavrin::bridge
