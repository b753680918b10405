#pragma once
// The Chromium lane's wire between its test side (playwright, in Node) and the windowless
// lane host, over the host's standard input and output: what the WebView2 runtime would
// hand the Windows backend (resource requests, web messages, new documents, navigations,
// new windows) and what the backend would answer. A test instrument: nothing of it is in
// the program.
//
// A frame is a 4-byte little-endian length, then that many bytes: one kind byte and its
// fields. From the test side:
//   'q' <u32 id> <uri>                           a request for the app origin
//   'm' <top frame: '0'|'1'> <source uri> '\n' <text>   a web message posted by the page
//   'd'                                          a new document in the view
//   'n' <u32 id> <uri>                           a navigation of the view or a frame
//   'w' <uri>                                    a new window asked for
//   's' <uri>                                    the address the view shows now
// To the test side:
//   'h' <JSON {origin, start, scripts}>          once, at start
//   'r' <u32 id> <JSON {status, reason, headers}> '\n' <body>
//   'p' <line>                                   a web message to the page
//   'v' <u32 id> <'0'|'1'>                       whether navigation <id> may go on

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace tavrin::lane {

// The longest frame read: a web message as long as the Windows backend takes one (in UTF-8,
// Base64 being one byte a unit), plus its source.
std::size_t max_frame_bytes();

struct resource_request {
    std::uint32_t id;
    std::string uri;
};
struct web_message {
    bool top_frame;
    std::string source;
    std::string text;
};
struct new_document {};
struct navigation {
    std::uint32_t id;
    std::string uri;
};
struct new_window {
    std::string uri;
};
struct shown_address {
    std::string uri;
};
using frame = std::variant<resource_request, web_message, new_document, navigation, new_window, shown_address>;

// One frame's bytes (after its length), or why they are not one.
result<frame> parse_frame(std::string_view payload);

// Cuts a byte stream into frames, in linear time, holding at most one frame at once.
class frame_reader {
  public:
    explicit frame_reader(std::size_t max_bytes = max_frame_bytes()) : max_(max_bytes) {}
    // Takes the next bytes of the stream; fails once a frame announces more than the bound
    // (the stream cannot be read on from there).
    result<void> feed(std::string_view bytes);
    // The next whole frame's payload, if one has arrived.
    std::optional<std::string> next();
    // A frame announced more than the bound: nothing more can be read.
    [[nodiscard]] bool broken() const { return broken_; }

  private:
    std::size_t max_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// A frame of `kind` with `body`, length first.
std::string encode_frame(char kind, std::string_view body);
std::string encode_id(std::uint32_t id);

}  // namespace tavrin::lane
