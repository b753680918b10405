#pragma once
// Standard Base64 (RFC 4648, with padding). Bodies cross the bridge in this form: a third
// larger than the bytes, against three to four times for a JSON array of numbers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
// Empty optional when the text is not canonical Base64.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace tavrin::base64
