#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/command.hpp"

namespace tavrin::bridge {

// The script every page gets before its own: defines window.__TAVRIN__ (invoke, channel)
// over the "tavrin" message handler, and the drag regions of the frameless window.
std::string_view page_script();

// The JavaScript that hands one channel message to the page.
std::string channel_delivery(std::uint64_t channel_id, const json& message);

}  // namespace tavrin::bridge
