#include "updater/update_args.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bridge/args.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

const json* present(const bridge::call& c, const char* name) {
    const auto it = c.args.find(name);
    return it == c.args.end() || it->is_null() ? nullptr : &*it;
}

bool token(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char ch) {
        return ch > 32 && ch < 127 &&
               std::string_view("\"(),/:;<=>?@[\\]{}").find(ch) == std::string_view::npos;
    });
}

// A header that could not smuggle another one in: a token name, a value without line ends.
bool safe_header(const std::string& name, const std::string& value) {
    return token(name) && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

result<header_list> read_headers(const bridge::call& c) {
    header_list out;
    const json* list = present(c, "headers");
    if (!list) return out;
    if (!list->is_array())
        return fail(bridge::invalid_arg(c, "headers", bridge::type_mismatch(*list, "a sequence")));
    if (list->size() > max_page_headers)
        return fail(bridge::invalid_arg(c, "headers", "more than " + std::to_string(max_page_headers) + " headers"));
    std::size_t total = 0;
    for (const auto& pair : *list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return fail(bridge::invalid_arg(
                c, "headers", bridge::type_mismatch(pair, "a pair of strings [name, value]")));
        const auto& name = pair[0].get_ref<const std::string&>();
        const auto& value = pair[1].get_ref<const std::string&>();
        total += name.size() + value.size();
        if (total > max_page_header_bytes)
            return fail(bridge::invalid_arg(
                c, "headers", "more than " + std::to_string(max_page_header_bytes) + " bytes of headers"));
        if (!safe_header(name, value))
            return fail(bridge::invalid_arg(c, "headers", "invalid HTTP header `" + name + "`"));
        out.emplace_back(name, value);
    }
    return out;
}

result<std::optional<std::chrono::milliseconds>> read_timeout(const bridge::call& c) {
    using answer = std::optional<std::chrono::milliseconds>;
    if (!present(c, "timeout")) return answer{};
    auto ms = bridge::uint_arg(c, "timeout");
    if (!ms) return ms.take_error();
    // 0 would mean no limit at all to libcurl.
    if (*ms == 0 || *ms > static_cast<std::uint64_t>(max_page_timeout.count()))
        return fail(bridge::invalid_arg(c, "timeout", "the time limit must be between 1 and " +
                                                          std::to_string(max_page_timeout.count()) + " ms"));
    return answer{std::chrono::milliseconds(*ms)};
}

result<std::optional<std::string>> optional_text_arg(const bridge::call& c, const char* name) {
    const json* v = present(c, name);
    if (!v) return std::optional<std::string>{};
    if (!v->is_string())
        return fail(bridge::invalid_arg(c, name, bridge::type_mismatch(*v, "a string")));
    return std::optional<std::string>{v->get<std::string>()};
}

result<std::optional<std::string>> read_proxy(const bridge::call& c, const http::url_scope& scope) {
    auto proxy = optional_text_arg(c, "proxy");
    if (!proxy || !*proxy) return proxy;
    auto where = http::parse_url(**proxy);
    if (!where || !scope.allows(*where)) return fail("proxy not allowed on the configured scope: " + **proxy);
    return std::optional<std::string>{where->normalized};
}

}  // namespace

result<http_request> read_request_options(const bridge::call& c, const http::url_scope& proxy_scope) {
    http_request r;
    auto headers = read_headers(c);
    if (!headers) return headers.take_error();
    r.headers = std::move(*headers);
    auto timeout = read_timeout(c);
    if (!timeout) return timeout.take_error();
    r.timeout = *timeout;
    auto proxy = read_proxy(c, proxy_scope);
    if (!proxy) return proxy.take_error();
    r.proxy = std::move(*proxy);
    return r;
}

result<std::vector<std::string>> read_targets(const bridge::call& c, std::vector<std::string> known) {
    auto target = optional_text_arg(c, "target");
    if (!target) return target.take_error();
    if (!*target) return known;
    if (std::find(known.begin(), known.end(), **target) == known.end())
        return fail(bridge::invalid_arg(c, "target", "unknown updater target `" + **target + "`"));
    return std::vector<std::string>{**target};
}

result<void> refuse_downgrades(const bridge::call& c) {
    const json* v = present(c, "allowDowngrades");
    if (!v) return {};
    if (!v->is_boolean())
        return fail(bridge::invalid_arg(c, "allowDowngrades", bridge::type_mismatch(*v, "a boolean")));
    if (v->get<bool>())
        return fail(bridge::invalid_arg(c, "allowDowngrades", "downgrades are not allowed"));
    return {};
}

}  // namespace tavrin::updater
