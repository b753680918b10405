/*
 * Writes and reads the one-line hand-over message: a fixed prefix, then optionally a space and a
 * start-up token, then a newline. `encode` leaves out a token that is not plain, while
 * `parse_handover` refuses the message.
 */
#include "instance/handover.hpp"

#include <algorithm>

namespace tavrin::instance {
namespace {

constexpr std::string_view prefix = "TAVRIN-HANDOVER/1";

}  // namespace

bool plain_token(std::string_view token) {
    // An empty token passes, so callers check for it themselves.
    return token.size() <= max_token_bytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::string encode(const handover& h) {
    std::string message(prefix);
    if (!h.startup_token.empty() && plain_token(h.startup_token)) message += " " + h.startup_token;
    return message + "\n";
}

result<handover> parse_handover(std::string_view message) {
    if (message.size() > max_message_bytes) return fail("hand-over refused: too long");
    if (message.empty() || message.back() != '\n') return fail("hand-over refused: not one whole line");
    message.remove_suffix(1);
    if (!message.starts_with(prefix)) return fail("hand-over refused: not a hand-over of this program");
    std::string_view rest = message.substr(prefix.size());
    if (rest.empty()) return handover{};
    // "TAVRIN-HANDOVER/10" passes the prefix check and leaves "0", which is refused here.
    if (rest.front() != ' ' || rest.size() == 1) return fail("hand-over refused: malformed");
    rest.remove_prefix(1);
    if (!plain_token(rest)) return fail("hand-over refused: the start-up token is not plain text");
    return handover{std::string(rest)};
}

}  // namespace tavrin::instance
