#pragma once
// What a second launch tells the program already running for its user: come to the front,
// with the desktop's token for doing so when the launcher gave one (Wayland's
// XDG_ACTIVATION_TOKEN, X11's DESKTOP_STARTUP_ID). It comes from another process, so it is
// read as outside input: one short line, a fixed prefix, a token of plain characters.
//
// Wire form: "TAVRIN-HANDOVER/1" [" " token] "\n".

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::instance {

inline constexpr std::size_t max_token_bytes = 256;
inline constexpr std::size_t max_message_bytes = 512;

struct handover {
    std::string startup_token;  // may be empty
};

// The message for `h`; a token that could not be read back is left out.
std::string encode(const handover& h);

// Reads one whole message; refuses anything else.
result<handover> parse_handover(std::string_view message);

// Whether `token` may travel in a message: at most max_token_bytes of printable ASCII,
// without blanks.
bool plain_token(std::string_view token);

}  // namespace tavrin::instance
