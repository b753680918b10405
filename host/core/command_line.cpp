/*
 * Builds a Windows command line by quoting each argument only when it needs it and joining the
 * results with spaces.
 */
#include "core/command_line.hpp"

namespace tavrin::command_line {

std::string quote_argument(std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
    // Backslashes are literal except before a quote, where they escape in pairs.
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // The run is held back until the next character shows its meaning: in a\"b, one backslash
        // before the quote becomes 2 * 1 + 1 = 3.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so a trailing run is doubled to keep that quote from being
    // escaped.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string join_arguments(std::span<const std::string> args) {
    std::string out;
    for (const auto& a : args) {
        // A quoted argument is never empty text, so this is false only for the first one.
        if (!out.empty()) out += ' ';
        out += quote_argument(a);
    }
    return out;
}

}  // namespace tavrin::command_line
