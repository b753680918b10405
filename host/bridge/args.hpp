#pragma once
// Strict reading of a command's named arguments. The refusal texts are the ones the page
// relies on: "invalid args `{arg}` for command `{cmd}`: {reason}".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"

namespace tavrin::bridge {

result<std::string> string_arg(const call& c, const std::string& name);
result<std::uint64_t> uint_arg(const call& c, const std::string& name);
result<json> object_arg(const call& c, const std::string& name);
// A channel argument ({"$channel": n}); answers its number.
result<std::uint64_t> channel_arg(const call& c, const std::string& name);

// The refusal for a present argument of the wrong kind, e.g. reason
// "invalid type: integer `5`, expected a string".
std::string invalid_arg(const call& c, const std::string& name, const std::string& reason);
std::string missing_arg(const call& c, const std::string& name);
// "invalid type: <what the value is>, expected <expected>"
std::string type_mismatch(const json& value, const std::string& expected);

// Binary values: bytes that came beside the message, {"$bytes": "<base64>"} or an array of
// numbers 0-255; null for none.
result<std::optional<std::vector<std::uint8_t>>> read_bytes(const json& value);
// An answer of bytes: sent raw when it is the whole answer, as {"$bytes": ...} inside one.
json bytes_value(std::vector<std::uint8_t> bytes);

}  // namespace tavrin::bridge
