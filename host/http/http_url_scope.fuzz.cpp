// The allow-list check of the HTTP bridge and the updater's folder scope: any text as a URL,
// and any text as a Location read against it. What a check admits must be exactly what
// libcurl is then given: the normalized text parses again to the same origin (and folder).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/url_scope.hpp"

namespace {

using namespace tavrin::http;

const url_scope& scope() {
    static const url_scope s = *url_scope::from_origins({"https://api.example.com", "http://127.0.0.1:8470"});
    return s;
}

const url_scope& folder() {
    static const url_scope s = *url_scope::from_folders({"https://dl.example.com/tavrin-downloads/"});
    return s;
}

void check_round_trip(const tavrin::result<url_parts>& parsed) {
    if (!parsed) return;
    for (const url_scope* s : {&scope(), &folder()}) {
        if (!s->allows(*parsed)) continue;
        auto again = parse_url(parsed->normalized);
        if (!again || !s->allows(*again) || again->host != parsed->host || again->port != parsed->port ||
            again->scheme != parsed->scheme || again->path != parsed->path)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    const std::string_view base = input.substr(0, split);
    check_round_trip(parse_url(base));
    if (split != std::string_view::npos) check_round_trip(resolve_url(base, input.substr(split + 1)));
    return 0;
}
