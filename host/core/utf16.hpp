#pragma once
// UTF-8 and UTF-16 converted both ways, strictly: malformed input (a bad UTF-8 sequence,
// an overlong form, a surrogate code point, an unpaired surrogate) is refused, never
// patched. The Windows APIs speak UTF-16; the credential store keeps UTF-16 bytes.

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::utf16 {

std::optional<std::u16string> from_utf8(std::string_view text);
std::optional<std::string> to_utf8(std::u16string_view text);

}  // namespace tavrin::utf16
