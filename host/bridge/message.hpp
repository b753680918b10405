#pragma once
// One message from the page, as it arrives: {"id": number, "cmd": text, "args": object},
// nothing more or less. The page may be hostile, so the text is read with bounded nesting.
// Large byte values come beside the text, each named inside it by {"$attached": n}.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"

namespace tavrin::bridge {

struct envelope {
    std::string command;
    json args;  // an object
};

// The byte arrays that came with one message, in order.
using attached_bytes = std::vector<std::vector<std::uint8_t>>;

// Fails with "invalid bridge message: …" (not JSON, nested too deep, wrong fields, a
// reference to attached bytes that are not there or named twice). Each reference becomes
// a binary value holding its bytes.
result<envelope> parse_message(std::string_view message, attached_bytes attached = {});

}  // namespace tavrin::bridge
