/*
 * Converts a key between UTF-8 text and the UTF-16 bytes kept in a Windows credential. The two
 * functions undo each other for valid text, and decoding reports failure instead of guessing.
 */
#include "credentials/blob.hpp"

#include <algorithm>

#include "core/utf16.hpp"

namespace tavrin::credentials {

std::vector<std::uint8_t> encode_blob(const std::string& key) {
    auto units = utf16::from_utf8(key).value_or(std::u16string());
    std::vector<std::uint8_t> bytes;
    // Reserving the full size keeps push_back from reallocating, which would leave part of the key
    // behind in freed memory.
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    std::fill(units.begin(), units.end(), u'\0');
    return bytes;
}

result<std::string> decode_blob(std::span<const std::uint8_t> blob) {
    if (blob.size() % 2 != 0) return fail("Data is not UTF-8 encoded");
    std::u16string units(blob.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(blob[2 * i] | (blob[2 * i + 1] << 8));
    auto text = utf16::to_utf8(units);
    std::fill(units.begin(), units.end(), u'\0');
    if (!text) return fail("Data is not UTF-8 encoded");
    return std::move(*text);
}

}  // namespace tavrin::credentials
