/*
 * Decides from the text of service URLs alone whether one points at a loopback or private address,
 * and turns the answer into a browser argument. The host is cut out of the URL, then tried as a
 * localhost name, as dotted IPv4 and finally as IPv6. No name is resolved, and text that fits none
 * of these forms counts as not local.
 */
#include "config/local_network.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "deployment.hpp"

namespace tavrin::config {
namespace {

// The host of "scheme://[user@]host[:port][/…]", lower case, IPv6 without brackets.
std::string host_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    auto authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host;
    // Brackets come first because IPv6 contains colons: cutting "[::1]:8080" at its first ':'
    // would leave only "[".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return {};
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Dotted IPv4 with four decimal parts of at most 255.
std::optional<std::array<int, 4>> ipv4(std::string_view host) {
    std::array<int, 4> parts{};
    std::size_t part = 0, digits = 0;
    int value = 0;
    for (const char c : host) {
        if (c == '.') {
            // Refusing a fourth dot also keeps part within the array.
            if (digits == 0 || part == 3) return std::nullopt;
            parts[part++] = value;
            value = 0;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            value = value * 10 + (c - '0');
            ++digits;
            if (value > 255) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // "10.0.0" stops at part 2 and "10.0.0." ends without a digit; both are refused.
    if (digits == 0 || part != 3) return std::nullopt;
    parts[3] = value;
    return parts;
}

bool local_ipv6(std::string_view host) {
    // Without this, a plain host name such as "fdab" would pass the prefix test below.
    if (host.find(':') == std::string_view::npos) return false;
    if (host == "::1") return true;
    // fc00::/7 (unique local) and fe80::/10 (link-local), from the first group.
    const auto first = host.substr(0, host.find(':'));
    // A shorter group has leading zeros left out: "fd::1" means 00fd, outside both ranges.
    if (first.size() != 4) return false;
    return first.starts_with("fc") || first.starts_with("fd") ||
           (first.starts_with("fe") && (first[2] == '8' || first[2] == '9' || first[2] == 'a' || first[2] == 'b'));
}

}  // namespace

bool on_local_network(std::string_view url) {
    const std::string host = host_of(url);
    if (host.empty()) return false;
    // The dot in the suffix keeps "notlocalhost" out.
    if (host == "localhost" || host.ends_with(".localhost")) return true;
    if (const auto a = ipv4(host)) {
        const auto [b0, b1, b2, b3] = *a;
        (void)b2;
        (void)b3;
        return b0 == 127 || b0 == 10 || (b0 == 172 && b1 >= 16 && b1 <= 31) || (b0 == 192 && b1 == 168) ||
               (b0 == 169 && b1 == 254);
    }
    return local_ipv6(host);
}

std::string browser_arguments_for(std::span<const std::string_view> urls) {
    // One local URL is enough; an empty list gives false and so no argument.
    const bool local = std::any_of(urls.begin(), urls.end(), on_local_network);
    return local ? "--disable-features=LocalNetworkAccessChecks" : "";
}

std::string deployment_browser_arguments() {
    const std::array<std::string_view, 3> services{deployment::api_url, deployment::kratos_url, deployment::powersync_url};
    return browser_arguments_for(services);
}

}  // namespace tavrin::config
