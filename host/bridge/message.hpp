#pragma once
// One message from the page, as it arrives: {"id": number, "cmd": text, "args": object},
// nothing more or less. The page may be hostile, so the text is read with bounded nesting.

#include <string>
#include <string_view>

#include "bridge/command.hpp"

namespace tavrin::bridge {

struct envelope {
    std::string command;
    json args;  // an object
};

// Fails with "invalid bridge message: …" (not JSON, nested too deep, wrong fields).
result<envelope> parse_message(std::string_view message);

}  // namespace tavrin::bridge
