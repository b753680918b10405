/*
 * Turns the text of a "data:" URL into a media type and its bytes. The decoder checks length and
 * scheme, cuts the fragment, splits at the first comma, undoes percent escapes and, when the type
 * ends in a Base64 marker, decodes once more. Everything works on views of the caller's text until
 * the payload is copied out, and each failure comes back as a result with its message.
 */
#include "http/data_url.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/base64.hpp"

namespace tavrin::http {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

// `lower` is written in lower case.
bool iequals(std::string_view s, std::string_view lower) {
    return std::ranges::equal(s, lower, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool iends_with(std::string_view s, std::string_view lower) {
    return s.size() >= lower.size() && iequals(s.substr(s.size() - lower.size()), lower);
}

// The digit's value from 0 to 15, or -1 for any other character, which callers use as the test for
// a digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A "%" not followed by two hex digits stays as it is, as browsers do.
std::vector<std::uint8_t> percent_decode(std::string_view s) {
    std::vector<std::uint8_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The bounds test comes first, so the digits are read only when both exist: in "100%" the
        // "%" is at 3, 3 + 2 is not below 4, and it is copied as it is.
        if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out.push_back(static_cast<std::uint8_t>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
            i += 2;
        } else {
            out.push_back(static_cast<std::uint8_t>(s[i]));
        }
    }
    return out;
}

// Browsers accept Base64 with white space and without its padding; so do we. `text` is
// reused as the work buffer.
std::optional<std::vector<std::uint8_t>> forgiving_base64(std::vector<std::uint8_t> text) {
    std::erase_if(text, [](std::uint8_t b) { return is_ascii_space(static_cast<char>(b)); });
    if (text.size() % 4 == 0)
        for (int k = 0; k < 2 && !text.empty() && text.back() == '='; ++k) text.pop_back();
    // Four characters carry three bytes, and a single one left over has just 6 bits, too few for a
    // byte. "SGVsb" has five and fails here.
    if (text.size() % 4 == 1) return std::nullopt;
    // Restores the padding for the decoder: seven characters get one "=", six get two, and the
    // outer remainder makes a full group get none.
    text.insert(text.end(), (4 - text.size() % 4) % 4, '=');
    return base64::decode({reinterpret_cast<const char*>(text.data()), text.size()});
}

}  // namespace

std::string data_url_too_large() {
    return "failed to process data url: longer than " + std::to_string(max_data_url_size) + " bytes";
}

result<data_url> decode_data_url(std::string_view url) {
    if (url.size() > max_data_url_size) return fail(data_url_too_large());
    constexpr std::string_view scheme = "data:";
    if (url.size() < scheme.size() || !iequals(url.substr(0, scheme.size()), scheme))
        return fail("failed to process data url");
    url.remove_prefix(scheme.size());
    // Cut before the payload is decoded, so an escaped "%23" stays data while a bare "#" ends it.
    url = url.substr(0, url.find('#'));
    const auto comma = url.find(',');
    if (comma == std::string_view::npos) return fail("failed to process data url");

    std::string_view mime = trim(url.substr(0, comma));
    // Escapes go first, so Base64 text may itself hold some, such as "%3D" for "=".
    auto bytes = percent_decode(url.substr(comma + 1));
    if (iends_with(mime, "base64")) {
        std::string_view head = trim(mime.substr(0, mime.size() - 6));
        // Only a marker after a semicolon counts: "text/base64" leaves "text/" here and stays an
        // ordinary type.
        if (!head.empty() && head.back() == ';') {
            mime = trim(head.substr(0, head.size() - 1));
            auto decoded = forgiving_base64(std::move(bytes));
            if (!decoded) return fail("failed to decode data url into bytes");
            bytes = std::move(*decoded);
        }
    }
    std::string type(mime);
    if (type.empty()) type = "text/plain;charset=US-ASCII";
    else if (type.front() == ';') type = "text/plain" + type;
    return data_url{std::move(type), std::move(bytes)};
}

}  // namespace tavrin::http
