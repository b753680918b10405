/*
 * Turns the optional arguments of an updater call into checked values or an error naming what was
 * wrong. The readers share one lookup that treats absent and null alike, so defaults are chosen in
 * one place per argument. Request options are read as headers, then time limit, then proxy, and
 * the first error is returned without the options read so far. No state is kept between calls.
 */
#include "updater/update_args.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bridge/args.hpp"
#include "http/client_config.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

// The pointer leads into the call's own arguments, so it is valid only while the call lives and
// they are unchanged.
const json* present(const bridge::call& c, const char* name) {
    const auto it = c.args.find(name);
    return it == c.args.end() || it->is_null() ? nullptr : &*it;
}

result<http::header_list> read_headers(const bridge::call& c) {
    const json* list = present(c, "headers");
    if (!list) return http::header_list{};
    auto out = http::read_header_pairs(*list, http::header_limits{max_page_headers, max_page_header_bytes});
    if (!out) return fail(bridge::invalid_arg(c, "headers", out.message()));
    // The count and size limits were applied while reading; this checks the form of the names and
    // values. The refusal quotes the name but not the value.
    for (const auto& [name, value] : *out)
        if (!http::check_header(name, value))
            return fail(bridge::invalid_arg(c, "headers", "invalid HTTP header `" + name + "`"));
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
    // The range was checked on the unsigned number, so the conversion to a signed count cannot
    // overflow.
    return answer{std::chrono::milliseconds(*ms)};
}

// Three outcomes: an error for a value that is not a string, an empty optional when absent, else
// the text. An empty string counts as present.
result<std::optional<std::string>> optional_text_arg(const bridge::call& c, const char* name) {
    const json* v = present(c, name);
    if (!v) return std::optional<std::string>{};
    if (!v->is_string())
        return fail(bridge::invalid_arg(c, name, bridge::type_mismatch(*v, "a string")));
    return std::optional<std::string>{v->get<std::string>()};
}

result<std::optional<std::string>> read_proxy(const bridge::call& c, const http::url_scope& scope) {
    auto proxy = optional_text_arg(c, "proxy");
    // Passes on both an error and an absent proxy as they are; past this line there is a text to
    // check.
    if (!proxy || !*proxy) return proxy;
    auto where = http::parse_url(**proxy);
    if (!where || !scope.allows(*where)) return fail("proxy not allowed on the configured scope: " + **proxy);
    // The normalized form is returned, not the page's spelling, so that a second parser cannot
    // read another host into it.
    return std::optional<std::string>{where->normalized};
}

}  // namespace

result<request_options> read_request_options(const bridge::call& c, const http::url_scope& proxy_scope) {
    request_options r;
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
    // The comparison is exact, so an empty or differently cased name is refused rather than
    // falling back to `known`.
    if (std::find(known.begin(), known.end(), **target) == known.end())
        return fail(bridge::invalid_arg(c, "target", "unknown updater target `" + **target + "`"));
    return std::vector<std::string>{**target};
}

result<void> refuse_downgrades(const bridge::call& c) {
    const json* v = present(c, "allowDowngrades");
    if (!v) return {};
    if (!v->is_boolean())
        return fail(bridge::invalid_arg(c, "allowDowngrades", bridge::type_mismatch(*v, "a boolean")));
    // Read after the type check, since taking a boolean from another JSON type would throw.
    if (v->get<bool>())
        return fail(bridge::invalid_arg(c, "allowDowngrades", "downgrades are not allowed"));
    return {};
}

}  // namespace tavrin::updater
