#include "http/request_rules.hpp"

#include <algorithm>
#include <cctype>

namespace tavrin::http {

const std::string_view default_user_agent = "tavrin-http-bridge/" TAVRIN_VERSION;

namespace {

bool is_token(std::string_view s) {
    constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !s.empty() && std::ranges::all_of(s, [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

bool is_valid_value(std::string_view s) {
    return std::ranges::none_of(s, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 32 && u != '\t') || u == 127;
    });
}

bool has(const header_list& headers, std::string_view name) {
    return std::ranges::any_of(headers, [&](const header& h) { return same_name(h.first, name); });
}

}  // namespace

bool is_framing_header(std::string_view name) {
    // A page that sets one of these could make the server read the body, or a part of it,
    // as another request on a kept-alive connection (and hand its answer to a later
    // request), or send the request to another host than the one the allow-list admitted.
    // libcurl writes the framing itself from the body it is given.
    constexpr std::string_view owned[] = {"content-length", "transfer-encoding", "host", "connection",
                                          "keep-alive", "upgrade", "te", "trailer", "expect", "http2-settings"};
    constexpr std::string_view proxy_prefix = "proxy-";
    if (name.size() >= proxy_prefix.size() && same_name(name.substr(0, proxy_prefix.size()), proxy_prefix)) return true;
    return std::ranges::any_of(owned, [&](std::string_view o) { return same_name(name, o); });
}

bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

result<void> check_header(std::string_view name, std::string_view value) {
    if (!is_token(name)) return fail("invalid HTTP header name");
    if (!is_valid_value(value)) return fail("failed to parse header value");
    return {};
}

result<void> check_method(std::string_view method) {
    if (!is_token(method)) return fail("invalid HTTP method");
    return {};
}

result<header_list> outgoing_headers(header_list headers, std::string_view method, bool has_body,
                                     std::string_view page_origin) {
    for (const auto& [name, value] : headers)
        if (auto ok = check_header(name, value); !ok) return ok.take_error();
    std::erase_if(headers, [](const header& h) { return is_framing_header(h.first); });
    if (!has_body && (method == "POST" || method == "PUT")) headers.emplace_back("Content-Length", "0");
    if (has(headers, "Range")) headers.emplace_back("Accept-Encoding", "identity");
    if (!has(headers, "User-Agent")) headers.emplace_back("User-Agent", std::string(default_user_agent));
    if (!has(headers, "Origin")) headers.emplace_back("Origin", std::string(page_origin));
    std::erase_if(headers, [](const header& h) { return same_name(h.first, "Origin") && h.second.empty(); });
    return headers;
}

}  // namespace tavrin::http
