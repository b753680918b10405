/*
 * Turns the `clientConfig` argument of a bridge call into a network request, for http and https,
 * or into a memory request holding the decoded content of a data URL. The argument's shape, method
 * and URL field are checked first, then the scheme picks the path. The network path puts the URL
 * to the scope before it reads body, headers, numbers and proxy, and the first failure ends the
 * reading. Fields are read in place, and a binary body is moved out of the call, so a config is
 * good for one reading.
 */
#include "http/client_config.hpp"

#include <algorithm>
#include <cctype>

#include "bridge/args.hpp"

namespace tavrin::http {
namespace {

using bridge::json;

// The scheme as RFC 3986 writes it, in lower case; empty when the text has none (or one
// longer than any we know).
std::string scheme_of(std::string_view url) {
    constexpr std::size_t longest = 32;
    const auto colon = url.substr(0, longest).find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    std::string scheme(url.substr(0, colon));
    for (char& ch : scheme) {
        // The cctype functions are undefined for negative values, which a plain char can hold for
        // bytes from 0x80 up.
        const auto u = static_cast<unsigned char>(ch);
        if (!std::isalnum(u) && ch != '+' && ch != '-' && ch != '.') return {};
        ch = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

// Reads the fields of one config object and words its refusals as errors about `clientConfig`. It
// holds references only, so the call and the config must outlive it.
class config_reader {
  public:
    // `config` is read in place: it can hold a large body or data URL. The body is moved out.
    config_reader(const bridge::call& c, json& config) : call_(c), config_(config) {}

    error refuse(const std::string& reason) const { return fail(bridge::invalid_arg(call_, "clientConfig", reason)); }

    // Null both for an absent field and for one given as JSON null. Otherwise the pointer leads
    // into the config and is valid as long as that is.
    const json* optional(const char* name) const {
        const auto it = config_.find(name);
        return it == config_.end() || it->is_null() ? nullptr : &*it;
    }

    // For required fields: a JSON null is refused as the wrong type here, where `optional` would
    // take it as absent.
    result<std::string> text(const char* name) const {
        const auto it = config_.find(name);
        if (it == config_.end()) return refuse(std::string("missing field `") + name + "`");
        if (!it->is_string()) return refuse(bridge::type_mismatch(*it, "a string"));
        return it->get<std::string>();
    }

    // Without a copy; valid as long as the call.
    result<std::string_view> text_in_place(const char* name) const {
        const auto it = config_.find(name);
        if (it == config_.end()) return refuse(std::string("missing field `") + name + "`");
        if (!it->is_string()) return refuse(bridge::type_mismatch(*it, "a string"));
        return std::string_view(it->get_ref<const std::string&>());
    }

    result<std::optional<std::uint64_t>> whole_number(const char* name) const {
        const json* v = optional(name);
        if (!v) return std::optional<std::uint64_t>{};
        // The JSON library tags integers as signed or unsigned, and a non-negative one can carry
        // either tag. So 5 passes with both, while -1 and 5.0 are refused.
        if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<std::int64_t>() >= 0))
            return refuse(bridge::type_mismatch(*v, "u64"));
        return std::optional<std::uint64_t>{v->get<std::uint64_t>()};
    }

    result<header_list> headers() const {
        const auto it = config_.find("headers");
        if (it == config_.end()) return refuse("missing field `headers`");
        auto out = read_header_pairs(*it);
        if (!out) return refuse(out.message());
        return out;
    }

    // Const covers only the reference to the config, not the config itself: a binary body is moved
    // out, and a second call would find it empty. An absent or null field gives nullopt, which is
    // distinct from a body of zero bytes.
    result<std::optional<std::vector<std::uint8_t>>> body() const {
        const auto it = config_.find("data");
        if (it == config_.end() || it->is_null()) return std::optional<std::vector<std::uint8_t>>{};
        // Bytes that came beside the message are taken, not copied: they can be large.
        if (it->is_binary()) return std::optional<std::vector<std::uint8_t>>{std::move(static_cast<std::vector<std::uint8_t>&>(it->get_binary()))};
        auto bytes = bridge::read_bytes(*it);
        if (!bytes) return refuse(bytes.message());
        return bytes;
    }

    const bridge::call& call() const { return call_; }

  private:
    const bridge::call& call_;
    json& config_;
};

result<prepared_request> read_network_request(const config_reader& in, std::string method, const std::string& url,
                                              const url_scope& scope) {
    auto parts = parse_url(url);
    if (!parts) return parts.take_error();
    // Judged on the parsed URL, whose parts are the ones the request carries, and before the body
    // is moved out of the call.
    if (!scope.allows(*parts)) return fail("url not allowed on the configured scope: " + parts->normalized);
    if (auto ok = check_method(method); !ok) return ok.take_error();

    auto body = in.body();
    if (!body) return body.take_error();
    auto given = in.headers();
    if (!given) return given.take_error();
    // Comes after the body because the headers depend on whether there is one; an empty body
    // counts as present. `method` is still needed here, so it is moved only at the end.
    auto headers = outgoing_headers(std::move(*given), method, body->has_value(), in.call().from.origin);
    if (!headers) return headers.take_error();
    auto redirects = in.whole_number("maxRedirections");
    if (!redirects) return redirects.take_error();
    auto timeout = in.whole_number("connectTimeout");
    if (!timeout) return timeout.take_error();
    std::optional<proxy_settings> proxy;
    if (const json* p = in.optional("proxy")) {
        // The result can be empty although the field was given, hence the second test below.
        auto read = read_proxy(*p, parts->scheme);
        if (!read) return in.refuse(read.message());
        proxy = std::move(*read);
        if (proxy) {
            // A proxy sees the whole request: it must be one of the admitted origins too. Its
            // URL is checked like the request's, and libcurl gets the text that was checked.
            auto where = parse_url(proxy->url);
            // A proxy URL that cannot be parsed gets the same failure as one outside the scope.
            if (!where || !scope.allows(*where)) return fail("proxy not allowed on the configured scope: " + proxy->url);
            proxy->url = where->normalized;
        }
    }
    // An empty redirect count or timeout means the page gave none; no default is filled in here.
    return network_request{std::move(method), std::move(*parts), std::move(*headers), std::move(*body),
                           *redirects,        *timeout,          std::move(proxy)};
}

}  // namespace

result<header_list> read_header_pairs(const json& list, std::optional<header_limits> limits) {
    if (!list.is_array()) return fail(bridge::type_mismatch(list, "a sequence"));
    // Tested before the loop, so that a list with too many entries is refused before a pair is
    // copied.
    if (limits && list.size() > limits->count)
        return fail("more than " + std::to_string(limits->count) + " headers");
    header_list out;
    std::size_t bytes = 0;
    for (const auto& pair : list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            return fail(bridge::type_mismatch(pair, "a [name, value] pair of strings"));
        const auto& name = pair[0].get_ref<const std::string&>();
        const auto& value = pair[1].get_ref<const std::string&>();
        // Counts names and values without separators: ["a", "bc"] adds 3. The total is tested
        // before the pair is copied, and a total equal to the limit passes. Pairs keep their
        // order, and repeated names stay separate.
        bytes += name.size() + value.size();
        if (limits && bytes > limits->bytes) return fail("more than " + std::to_string(limits->bytes) + " bytes of headers");
        out.emplace_back(name, value);
    }
    return out;
}

result<prepared_request> read_client_config(bridge::call& c, const url_scope& scope) {
    const auto config = c.args.find("clientConfig");
    if (config == c.args.end()) return fail(bridge::missing_arg(c, "clientConfig"));
    if (!config->is_object()) return fail(bridge::invalid_arg(c, "clientConfig", bridge::type_mismatch(*config, "a map")));
    const config_reader in(c, *config);
    auto method = in.text("method");
    if (!method) return method.take_error();
    // A view into the config, since a data URL can be large. Whatever outlives this call gets a
    // string of its own below.
    auto url = in.text_in_place("url");
    if (!url) return url.take_error();
    // Whatever the field holds, even false or an empty object, the call is refused; only an absent
    // field or null gets past.
    if (in.optional("danger")) return fail("dangerous settings used but are not enabled");

    // Serves only to pick the path; the network path parses the whole URL itself.
    const std::string scheme = scheme_of(*url);
    if (scheme == "http" || scheme == "https")
        return read_network_request(in, std::move(*method), std::string(*url), scope);
    if (scheme == "data") {
        auto content = decode_data_url(*url);
        if (!content) return content.take_error();
        // The content is already in the URL, so the scope is not asked and the config's headers,
        // body and proxy are not read.
        return memory_request{std::string(*url), std::move(*content)};
    }
    // Also reached when the text before the colon is no scheme, as in "1a:b", which starts with a
    // digit, or when the colon lies beyond the searched part.
    if (scheme.empty()) return fail("invalid url " + std::string(*url) + ": no scheme");
    return fail("scheme " + scheme + " not supported");
}

}  // namespace tavrin::http
