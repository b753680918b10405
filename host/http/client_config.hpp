#pragma once
// Reading of `plugin:http|fetch`'s request description (argument `clientConfig`) into a
// request that is ready to go: URL checked against the allow-list, headers final.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/command.hpp"
#include "http/data_url.hpp"
#include "http/request_rules.hpp"
#include "http/url_scope.hpp"

namespace tavrin::http {

struct proxy_settings {
    std::string url;
    std::optional<std::string> no_proxy;
    std::optional<std::pair<std::string, std::string>> basic_auth;  // user name, password
};

struct network_request {
    std::string method;
    url_parts url;
    header_list headers;
    std::optional<std::vector<std::uint8_t>> body;
    std::optional<std::uint64_t> max_redirections;  // absent: the bridge's default limit
    std::optional<std::uint64_t> connect_timeout_ms;
    std::optional<proxy_settings> proxy;  // absent: the system's proxy settings
};

// A "data:" URL, answered from memory.
struct memory_request {
    std::string url;
    data_url content;
};

using prepared_request = std::variant<network_request, memory_request>;

// Bounds on the headers a page may hand over.
struct header_limits {
    std::size_t count;
    std::size_t bytes;  // names and values together
};

// The page's headers as it sends them, [[name, value], ...], read into a list: every reader
// of page-given headers goes through here (then check_header, or outgoing_headers). Fails
// with the reason alone, for the caller to frame.
result<header_list> read_header_pairs(const bridge::json& list, std::optional<header_limits> limits = {});

// Any thread; touches no network. The failure texts are those the page shows. A body that
// came beside the message is moved out of the call, not copied.
result<prepared_request> read_client_config(bridge::call& c, const url_scope& scope);

// The proxy for a request to `scheme` from the page's `proxy` object ({all, http, https},
// each a URL text or {url, basicAuth: {username, password}, noProxy}).
result<std::optional<proxy_settings>> read_proxy(const bridge::json& proxy, const std::string& scheme);

}  // namespace tavrin::http
