#include "log/redact.hpp"

#include <array>

namespace tavrin::log {
namespace {

constexpr std::string_view masked = "[redacted]";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return is_blank(c) || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool is_token68(char c) {
    return is_word(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '=' || c == '-';
}

// Whether `word` (lower case) is at `at`, whatever the case of the text.
bool word_at(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

std::size_t skip(std::string_view text, std::size_t at, bool (*what)(char)) {
    while (at < text.size() && what(text[at])) ++at;
    return at;
}

// The end of a quoted text's contents starting at `at`: the closing quote (a backslash
// escapes the next character), a line break, or the end of the text.
std::size_t quoted_end(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] != '"' && text[at] != '\r' && text[at] != '\n')
        at += text[at] == '\\' && at + 1 < text.size() ? 2 : 1;
    return at < text.size() ? at : text.size();
}

// A span of the text to mask: [from, to).
struct secret {
    std::size_t from = 0, to = 0;
    [[nodiscard]] bool found() const { return to > from; }
};

// "authorization": separator, then the value up to the end of the line or quoted text.
secret header_value(std::string_view text, std::size_t after_key) {
    std::size_t at = after_key;
    const bool quoted_key = at < text.size() && text[at] == '"';
    at = skip(text, at + (quoted_key ? 1 : 0), is_blank);
    // A comma separates only a quoted pair (["cookie", "…"]), not words of a sentence.
    if (at >= text.size() || (text[at] != ':' && text[at] != '=' && !(text[at] == ',' && quoted_key))) return {};
    at = skip(text, at + 1, is_blank);
    if (at < text.size() && text[at] == '"') return {at + 1, quoted_end(text, at + 1)};
    std::size_t end = at;
    while (end < text.size() && text[end] != '"' && text[end] != '\r' && text[end] != '\n') ++end;
    return {at, end};
}

bool ends_field(char c) { return c == '&' || c == '#' || c == '"' || c == '\'' || is_space(c); }

// `password=…` up to the next field, or `"password": "…"`.
secret field_value(std::string_view text, std::size_t after_key) {
    std::size_t at = after_key;
    if (at < text.size() && text[at] == '=') {
        std::size_t end = ++at;
        while (end < text.size() && !ends_field(text[end])) ++end;
        return {at, end};
    }
    if (at >= text.size() || text[at] != '"') return {};
    at = skip(text, at + 1, is_blank);
    if (at >= text.size() || text[at] != ':') return {};
    at = skip(text, at + 1, is_blank);
    if (at >= text.size() || text[at] != '"') return {};
    return {at + 1, quoted_end(text, at + 1)};
}

// "Bearer abc": the credentials after an authentication scheme, which must start a word.
secret scheme_value(std::string_view text, std::size_t key, std::size_t after_key) {
    if (key > 0 && is_word(text[key - 1])) return {};
    const std::size_t at = skip(text, after_key, is_space);
    if (at == after_key) return {};
    return {at, skip(text, at, is_token68)};
}

struct rule {
    std::string_view key;
    enum { header, field, scheme } kind;
};

// "cookie" covers "set-cookie" as "authorization" covers "proxy-authorization".
constexpr std::array<rule, 6> rules{{{"authorization", rule::header},
                                     {"cookie", rule::header},
                                     {"session_token", rule::field},
                                     {"password", rule::field},
                                     {"bearer", rule::scheme},
                                     {"basic", rule::scheme}}};

secret find_at(std::string_view text, std::size_t at) {
    const char first = lower(text[at]);
    for (const auto& r : rules) {
        if (r.key.front() != first) continue;
        if (!word_at(text, at, r.key)) continue;
        const std::size_t after = at + r.key.size();
        secret s = r.kind == rule::header  ? header_value(text, after)
                   : r.kind == rule::field ? field_value(text, after)
                                           : scheme_value(text, at, after);
        if (s.found()) return s;
    }
    return {};
}

}  // namespace

std::string redact(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < message.size();) {
        const secret s = find_at(message, at);
        if (!s.found()) {
            ++at;
            continue;
        }
        out.append(message.substr(copied, s.from - copied)).append(masked);
        copied = at = s.to;
    }
    out.append(message.substr(copied));
    return out;
}

}  // namespace tavrin::log
