/*
 * Reads a JSON proxy map into the settings for one URL scheme. read_proxy picks the entry,
 * read_one accepts it as a bare URL string or as an object, and text_field fetches the strings an
 * object must have. The first error met ends the reading and is passed up.
 */
#include "bridge/args.hpp"
#include "http/client_config.hpp"

namespace tavrin::http {
namespace {

using bridge::json;

result<std::string> text_field(const json& obj, const char* name) {
    const auto it = obj.find(name);
    if (it == obj.end()) return fail(std::string("missing field `") + name + "`");
    if (!it->is_string()) return fail(bridge::type_mismatch(*it, "a string"));
    return it->get<std::string>();
}

result<proxy_settings> read_one(const json& p) {
    if (p.is_string()) return proxy_settings{p.get<std::string>(), {}, {}};
    if (!p.is_object()) return fail(bridge::type_mismatch(p, "a proxy URL or settings"));
    auto url = text_field(p, "url");
    if (!url) return url.take_error();
    proxy_settings out{std::move(*url), {}, {}};
    // Absent and null both leave the field empty. basicAuth below follows the same rule, but once
    // given it needs both username and password.
    if (const auto it = p.find("noProxy"); it != p.end() && !it->is_null()) {
        if (!it->is_string()) return fail(bridge::type_mismatch(*it, "a string"));
        out.no_proxy = it->get<std::string>();
    }
    if (const auto it = p.find("basicAuth"); it != p.end() && !it->is_null()) {
        if (!it->is_object()) return fail(bridge::type_mismatch(*it, "a map"));
        auto user = text_field(*it, "username");
        if (!user) return user.take_error();
        auto password = text_field(*it, "password");
        if (!password) return password.take_error();
        out.basic_auth.emplace(std::move(*user), std::move(*password));
    }
    return out;
}

}  // namespace

result<std::optional<proxy_settings>> read_proxy(const json& proxy, const std::string& scheme) {
    using answer = std::optional<proxy_settings>;
    if (proxy.is_null()) return answer{};
    if (!proxy.is_object()) return fail(bridge::type_mismatch(proxy, "a map"));
    // The scheme's own entry wins over "all": with {"https": A, "all": B}, https gets A and http
    // gets B. A null entry falls through to "all", while a malformed one fails without trying it.
    for (const char* key : {scheme.c_str(), "all"}) {
        const auto it = proxy.find(key);
        if (it == proxy.end() || it->is_null()) continue;
        auto one = read_one(*it);
        if (!one) return one.take_error();
        return answer{std::move(*one)};
    }
    return answer{};
}

}  // namespace tavrin::http
