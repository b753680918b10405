#pragma once
// Strict reading of the updater commands' optional arguments (absent and null alike).
//
// The client sends none of them; a page that does is held to what cannot hurt: headers
// that cannot smuggle a line in, bounded in number and size; a time limit that ends; a
// proxy only on the update endpoint's own origin (a proxy sees the whole request, and a
// free one would let a page send any bytes to any host and port); a target name among the
// two this build is searched under; and never a downgrade, which would let whoever
// answers the check have an older, genuinely signed release installed.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "http/request_rules.hpp"
#include "http/url_scope.hpp"

namespace tavrin::updater {

// What the page may add to the updater's requests.
struct request_options {
    http::header_list headers;
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<std::string> proxy;  // the text that was checked
};

inline constexpr std::size_t max_page_headers = 32;
inline constexpr std::size_t max_page_header_bytes = 16 * 1024;  // names and values together
inline constexpr std::chrono::milliseconds max_page_timeout = std::chrono::hours(1);

// `headers` ([[name, value], ...]), `timeout` (milliseconds, 1 to max_page_timeout) and
// `proxy` (a URL inside `proxy_scope`; libcurl gets the text that was checked).
result<request_options> read_request_options(const bridge::call& c, const http::url_scope& proxy_scope);

// `target`: one of `known`, which is then the only name searched; absent, all of `known`.
result<std::vector<std::string>> read_targets(const bridge::call& c, std::vector<std::string> known);

// `allowDowngrades`: false or absent; true is refused.
result<void> refuse_downgrades(const bridge::call& c);

}  // namespace tavrin::updater
