/*
 * Turns a command's JSON arguments into a notification fit to show. Each argument is read as a
 * string and refused when over the byte bound; title and body then go through first_line, which
 * decodes one code point at a time and filters, joins or cuts as it goes, while the target is only
 * checked and passes unchanged. The first step that fails ends the reading with its error.
 */
#include "notify/notification.hpp"

#include <cstdint>
#include <optional>

#include "bridge/args.hpp"

namespace tavrin::notify {
namespace {

// Three bytes in UTF-8, which count towards the limit of the line they end.
constexpr std::string_view ellipsis = "\xe2\x80\xa6";

// The length of the UTF-8 sequence at `at` and its code point; nullopt when malformed
// (bad lead or continuation byte, overlong form, surrogate, beyond U+10FFFF).
std::optional<std::pair<std::size_t, char32_t>> decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return std::pair<std::size_t, char32_t>{1, lead};
    std::size_t length = 0;
    char32_t point = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        point = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        point = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (next & 0x3f);
    }
    // Indexed by sequence length, the lowest code point that needs that many bytes. "\xc0\xaf"
    // decodes to 0x2f, below the 0x80 of two-byte sequences, so it is refused as overlong.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return std::nullopt;
    return std::pair{length, point};
}

bool line_break(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
// C0 and C1 controls, and the bidirectional overrides that could disguise the text.
bool hidden(char32_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool target_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == ':' || c == '/' || c == '-';
}

// The size is checked before any decoding, so an oversized argument costs no scan of its text.
result<std::string> bounded_string(const bridge::call& c, const std::string& name) {
    auto text = bridge::string_arg(c, name);
    if (!text) return text;
    if (text->size() > max_argument_bytes)
        return fail(bridge::invalid_arg(c, name, "longer than " + std::to_string(max_argument_bytes) + " bytes"));
    return text;
}

}  // namespace

// Decoding stops at the end of the first line or at the cut, so malformed bytes beyond that point
// are not noticed.
result<std::string> first_line(std::string_view text, std::size_t max_bytes) {
    std::string line;
    bool blank_pending = false;
    bool cut = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode(text, at);
        if (!decoded) return fail("not valid UTF-8");
        const auto [length, point] = *decoded;
        const std::string_view piece = text.substr(at, length);
        at += length;
        // Must come before the hidden() test, which also matches \n and \r and would join the
        // lines. Breaks ahead of any text are skipped, so leading empty lines do not give an empty
        // result.
        if (line_break(point)) {
            if (!line.empty()) break;
            continue;
        }
        if (hidden(point)) continue;
        // A blank is only noted, and written when a visible character follows: runs shrink to one
        // space, and leading or trailing blanks never reach the line.
        if (point == ' ' || point == 0xa0) {
            blank_pending = !line.empty();
            continue;
        }
        const std::size_t needed = (blank_pending ? 1 : 0) + piece.size();
        if (line.size() + needed > max_bytes) {
            cut = true;
            break;
        }
        if (blank_pending) line += ' ';
        blank_pending = false;
        line += piece;
    }
    // For "ééééé" and 8 bytes, four characters fit and the fifth sets `cut`. Two are then dropped,
    // as 8 + 3 and 6 + 3 exceed 8, leaving "éé…" at 7 bytes. A limit under 3 bytes gets no
    // ellipsis.
    if (cut && max_bytes >= ellipsis.size()) {
        // Make room for the ellipsis, on a character boundary.
        while (!line.empty() && line.size() + ellipsis.size() > max_bytes) {
            // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a whole character
            // is removed.
            std::size_t back = line.size() - 1;
            while (back > 0 && (static_cast<unsigned char>(line[back]) & 0xc0) == 0x80) --back;
            line.resize(back);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += ellipsis;
    }
    return line;
}

result<notification> read_notification(const bridge::call& c) {
    auto title = bounded_string(c, "title");
    if (!title) return title.take_error();
    std::string body_text;
    // A null body counts as an absent one; any other value must be a string.
    if (c.args.contains("body") && !c.args["body"].is_null()) {
        auto body = bounded_string(c, "body");
        if (!body) return body.take_error();
        body_text = std::move(*body);
    }
    auto target = bounded_string(c, "target");
    if (!target) return target.take_error();

    auto shown_title = first_line(*title, max_title_bytes);
    if (!shown_title) return fail(bridge::invalid_arg(c, "title", shown_title.message()));
    // Tested on the filtered title, so one made of blanks and line breaks is refused too.
    if (shown_title->empty()) return fail(bridge::invalid_arg(c, "title", "empty"));
    auto shown_body = first_line(body_text, max_body_bytes);
    if (!shown_body) return fail(bridge::invalid_arg(c, "body", shown_body.message()));
    if (target->empty() || target->size() > max_target_bytes)
        return fail(bridge::invalid_arg(c, "target", "empty or longer than " + std::to_string(max_target_bytes) + " bytes"));
    // A bad target is refused rather than repaired: an altered one would send the page somewhere
    // it did not ask for.
    for (const char ch : *target)
        if (!target_character(ch))
            return fail(bridge::invalid_arg(c, "target", "only letters, digits and . _ : / - are allowed"));
    return notification{std::move(*shown_title), std::move(*shown_body), std::move(*target)};
}

}  // namespace tavrin::notify
