/*
 * Converts text between UTF-8 and UTF-16 by way of single code points, stopping with no result at
 * the first malformed one. From UTF-8, a checked reader gives each code point and its length, and
 * the loop moves on by that length. From UTF-16, surrogate pairs are joined first, so the UTF-8
 * writer gets only valid code points and needs no checks of its own.
 */
#include "core/utf16.hpp"

namespace tavrin::utf16 {
namespace {

bool is_continuation(unsigned char c) { return (c >> 6) == 0x2; }

// The sequence at text[at] as one code point and its length; nullopt when malformed.
std::optional<std::pair<char32_t, std::size_t>> next_code_point(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    // The lead byte's high bits give the length. A stray continuation byte such as 0x80, or 0xFF,
    // matches none and gets 0.
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Checked before the loop below reads ahead, as the sequence may be cut off by the end of the
    // text.
    if (length == 0 || at + length > text.size()) return std::nullopt;
    // Drops the length bits: 0xE2 leaves 0x2, and adding 0x82 and 0xAC six bits at a time gives
    // 0x20AC, the euro sign.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[at + k]);
        if (!is_continuation(c)) return std::nullopt;
        point = (point << 6) | (c & 0x3F);
    }
    // Indexed by length: the first code point that needs that many bytes. 0xC0 0xAF decodes to
    // 0x2F, below 0x80, so it is an overlong form.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    return std::pair<char32_t, std::size_t>{point, length};
}

void append_utf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::optional<std::u16string> from_utf8(std::string_view text) {
    std::u16string out;
    // Enough in every case: a sequence of up to three bytes gives one unit, and four bytes give
    // two.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto next = next_code_point(text, at);
        if (!next) return std::nullopt;
        const auto [point, length] = *next;
        if (point < 0x10000) {
            out += static_cast<char16_t>(point);
        } else {
            // For U+1D11E, 0xD11E is left after the subtraction; its top ten bits give 0xD834 and
            // its low ten 0xDD1E.
            out += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
        at += length;
    }
    return out;
}

std::optional<std::string> to_utf8(std::u16string_view text) {
    std::string out;
    // The most it can take, so that no copy is left behind by growing: callers zero the
    // result when it held a secret.
    out.reserve(text.size() * 3);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        if (unit < 0xD800 || unit > 0xDFFF) {
            append_utf8(out, unit);
            continue;
        }
        // Refuses a low surrogate that comes first, and a high one at the end or without a low one
        // after it. The end is tested before the next unit is read.
        if (unit > 0xDBFF || at + 1 == text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF)
            return std::nullopt;
        append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00));
        // Skips the second half of the pair, which the loop would otherwise take for a lone
        // surrogate.
        ++at;
    }
    return out;
}

}  // namespace tavrin::utf16
