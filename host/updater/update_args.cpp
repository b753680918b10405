/*
 * Reads optional arguments of a bridge call into typed values. A missing or null argument yields a
 * default, while one of the wrong type yields an error naming the argument. read_request_options
 * combines these readers into one HTTP request and stops at the first error.
 */
#include "updater/update_args.hpp"

#include <algorithm>
#include <string_view>

#include "bridge/args.hpp"

namespace tavrin::updater {
namespace {

using bridge::json;

// The pointer refers into the call's own arguments and is valid only as long as they are.
const json* present(const bridge::call& c, const char* name) {
    const auto it = c.args.find(name);
    return it == c.args.end() || it->is_null() ? nullptr : &*it;
}

bool token(std::string_view name) {
    // Admits visible ASCII without the listed separators, so spaces, control characters and bytes
    // above 126 are refused.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char ch) {
        return ch > 32 && ch < 127 &&
               std::string_view("\"(),/:;<=>?@[\\]{}").find(ch) == std::string_view::npos;
    });
}

// A header that could not smuggle another one in: a token name, a value without line ends.
bool safe_header(const std::string& name, const std::string& value) {
    // The length 3 is needed because the set contains a NUL; without it the view would end there
    // and a NUL in a value would pass.
    return token(name) && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// One bad pair refuses the whole list; accepted headers keep the order they were given in.
result<header_list> read_headers(const bridge::call& c) {
    header_list out;
    const json* list = present(c, "headers");
    if (!list) return out;
    if (!list->is_array())
        return fail(bridge::invalid_arg(c, "headers", bridge::type_mismatch(*list, "a sequence")));
    for (const auto& pair : *list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return fail(bridge::invalid_arg(
                c, "headers", bridge::type_mismatch(pair, "a pair of strings [name, value]")));
        auto name = pair[0].get<std::string>(), value = pair[1].get<std::string>();
        if (!safe_header(name, value))
            return fail(bridge::invalid_arg(c, "headers", "invalid HTTP header `" + name + "`"));
        out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

}  // namespace

// Two levels of absence: a failed result means a wrong type, an empty optional inside a good
// result means the argument was not given.
result<std::optional<std::string>> optional_text_arg(const bridge::call& c, const char* name) {
    const json* v = present(c, name);
    if (!v) return std::optional<std::string>{};
    if (!v->is_string())
        return fail(bridge::invalid_arg(c, name, bridge::type_mismatch(*v, "a string")));
    return std::optional<std::string>{v->get<std::string>()};
}

result<bool> optional_flag_arg(const bridge::call& c, const char* name) {
    const json* v = present(c, name);
    if (!v) return false;
    if (!v->is_boolean())
        return fail(bridge::invalid_arg(c, name, bridge::type_mismatch(*v, "a boolean")));
    return v->get<bool>();
}

result<http_request> read_request_options(const bridge::call& c) {
    http_request r;
    auto headers = read_headers(c);
    if (!headers) return headers.take_error();
    r.headers = std::move(*headers);
    // The timeout stays unset when not given, so that the caller can tell and apply its own limit,
    // as the update check does.
    if (present(c, "timeout")) {
        auto ms = bridge::uint_arg(c, "timeout");
        if (!ms) return ms.take_error();
        r.timeout = std::chrono::milliseconds(*ms);
    }
    auto proxy = optional_text_arg(c, "proxy");
    if (!proxy) return proxy.take_error();
    r.proxy = std::move(*proxy);
    return r;
}

}  // namespace tavrin::updater
