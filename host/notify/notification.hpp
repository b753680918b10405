#pragma once
// What the page may ask the desktop to show: a title, one line of text and the target the
// page is sent back to when the user clicks the notification. Everything comes from the
// page, so it is bounded, cut to one line on a character boundary and stripped of control
// characters; a target is a short token of plain characters, never text to show.

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/command.hpp"

namespace tavrin::notify {

// Longer arguments are refused whatever they hold.
inline constexpr std::size_t max_argument_bytes = 16 * 1024;
// What is shown is cut to these lengths.
inline constexpr std::size_t max_title_bytes = 200;
inline constexpr std::size_t max_body_bytes = 400;
inline constexpr std::size_t max_target_bytes = 200;

struct notification {
    std::string title;   // never empty
    std::string body;    // may be empty
    std::string target;  // letters, digits and . _ : / - only
};

// The first line of UTF-8 text, without control characters, its surrounding blanks
// trimmed, cut to at most `max_bytes` on a character boundary (an ellipsis marks the cut).
// Fails on text that is not valid UTF-8.
result<std::string> first_line(std::string_view text, std::size_t max_bytes);

// plugin:notification|notify's arguments {title, body?, target}.
result<notification> read_notification(const bridge::call& c);

}  // namespace tavrin::notify
