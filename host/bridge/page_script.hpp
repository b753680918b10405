#pragma once

#include <string_view>

namespace tavrin::bridge {

// The script every page gets before its own: defines window.__TAVRIN__ (invoke, channel)
// over the native post() the web process module provides, and the drag regions of the
// frameless window.
std::string_view page_script();

// The function body the host calls in the page to hand over one channel message, with
// the arguments channel (number) and text (the JSON of the message).
std::string_view delivery_function();

}  // namespace tavrin::bridge
