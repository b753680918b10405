/*
 * Turns bytes into padded Base64 and back through two tables, the alphabet and its inverse, the
 * second computed from the first at compile time so they cannot disagree. Both directions gather
 * 24 bits in one integer, which is three bytes or four characters, and treat the short group at
 * the end apart. Decoding gives nothing at all when it meets a bad character, never a partial
 * result.
 */
#include "core/base64.hpp"

#include <array>

namespace tavrin::base64 {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Signed entries leave room for -1, which marks characters outside the alphabet. '=' is among
// them, so padding in a wrong place is refused by the ordinary lookup.
constexpr std::array<std::int8_t, 256> make_reverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto reverse = make_reverse();

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 7 bytes give (7 + 2) / 3 * 4 = 12 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte fills two characters, the second padded with zero bits: "f" is 0x66, which splits
    // into 25 and 32, hence "Zg==".
    if (rest == 1) {
        const std::uint32_t n = bytes[i] << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last group. Elsewhere pad stays 0 and a '=' fails the lookup,
        // so "Zg==Zg==" is refused.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // A lone '=' must be the fourth character: this stops "Zg=A", where the count is 1 but the
        // '=' is third.
        if (pad == 1 && text[i + 3] != '=') return std::nullopt;
        std::uint32_t n = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const auto v = reverse[static_cast<unsigned char>(text[i + k])];
            if (v < 0) return std::nullopt;
            n |= static_cast<std::uint32_t>(v) << (18 - 6 * k);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        // Each '=' takes one byte off the group: "Zm8=" has pad 1 and gives the two bytes of "fo".
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace tavrin::base64
