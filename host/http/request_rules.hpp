#pragma once
// What the bridge does to a request's method and headers before it goes out. The page may
// set headers a browser keeps to itself (Origin, Cookie): the bridge exists so that the
// client is not bound by the web view's cross-origin rules. The headers that frame the
// request on the connection are the bridge's own, though (see is_framing_header).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace tavrin::http {

using header = std::pair<std::string, std::string>;
using header_list = std::vector<header>;

// The User-Agent sent when the page gives none.
extern const std::string_view default_user_agent;

// A method is an HTTP token; anything else could rewrite the request line.
result<void> check_method(std::string_view method);

// A header name is an HTTP token and a value holds no control character but tab: neither
// can start another header line. Fails with "invalid HTTP header name" or "failed to parse
// header value".
result<void> check_header(std::string_view name, std::string_view value);

// True for a header that says where a request ends, which connection or host it belongs
// to, or what the next hop must do with it: Content-Length, Transfer-Encoding, Host,
// Connection, Keep-Alive, Upgrade, TE, Trailer, Expect, HTTP2-Settings and Proxy-*.
bool is_framing_header(std::string_view name);

// Checks every pair, drops the framing headers the page gave (as browsers drop the names a
// page may not set, without failing the request), then: Content-Length "0" for a body-less
// POST or PUT, Accept-Encoding
// "identity" after a Range header, the default User-Agent, the page's origin as Origin
// when none is given, and no Origin at all when it is given empty.
result<header_list> outgoing_headers(header_list headers, std::string_view method, bool has_body,
                                     std::string_view page_origin);

// ASCII case-insensitive header name comparison.
bool same_name(std::string_view a, std::string_view b);

}  // namespace tavrin::http
