#pragma once
// Redirects are followed by the bridge itself, one hop at a time, so that every hop is
// checked against the allow-list before anything is sent to it: libcurl never follows a
// Location on its own. A hop whose URL our parser cannot read is refused like one outside
// the allow-list (libcurl reads more texts than our check does, e.g. with a space in them).

#include <cstdint>
#include <string>
#include <string_view>

#include "http/client_config.hpp"

namespace tavrin::http {

// Followed when the page gives no limit.
inline constexpr std::uint64_t default_redirect_limit = 10;

// The statuses a browser follows when they carry a Location.
bool is_redirect(long status);

// Turns `r` into the request for the next hop after a redirect answer `status`.
// `location` is the answer's Location, which our own parser must read against the current
// URL; `target` is the next URL as libcurl resolved it (CURLINFO_REDIRECT_URL), which must
// parse too and be inside `scope`: it is the text the next hop is sent to. As in browsers:
// 301 and 302 turn a POST, and 303 anything but GET and HEAD, into a GET without body and
// without the headers that described the body; a hop to another origin drops
// Authorization and Cookie. On failure `r` is unchanged.
result<void> follow_redirect(network_request& r, long status, std::string_view location, std::string_view target,
                             const url_scope& scope);

// A URL for the page's eyes: bytes outside printable ASCII percent-encoded (a Location can
// carry anything).
std::string ascii_url(std::string_view url);

}  // namespace tavrin::http
