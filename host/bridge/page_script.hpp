#pragma once

#include <string_view>

namespace tavrin::bridge {

// The script every page gets before its own: defines window.__TAVRIN__ (invoke, channel)
// over the "tavrin" message handler, and the drag regions of the frameless window.
std::string_view page_script();

// Function bodies the host calls in the page, with the named arguments given:
// the answer to one call: id (number), kind (0 failure, 1 JSON, 2 bytes in Base64), text
std::string_view answer_function();
// one channel message: channel (number), text (the JSON of the message)
std::string_view delivery_function();

}  // namespace tavrin::bridge
