// The request description the page sends with `plugin:http|fetch`, as JSON text. Values
// nested deeper than the bridge's own message reader admits never reach the command, so
// they are skipped here too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/client_config.hpp"

namespace {

using namespace tavrin;

constexpr int deepest = 64;

bool shallow(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

const http::url_scope& scope() {
    static const http::url_scope s = *http::url_scope::from_origins({"https://api.example.com", "http://127.0.0.1:8470"});
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!shallow(text)) return 0;
    auto config = bridge::json::parse(text, nullptr, false);
    if (config.is_discarded()) return 0;
    bridge::call c{"plugin:http|fetch", {{"clientConfig", std::move(config)}},
                         {"main", "tavrin://localhost/index.html", "tavrin://localhost"}, {}, {}};
    auto request = http::read_client_config(c, scope());
    if (request) {
        if (const auto* network = std::get_if<http::network_request>(&*request); network && !scope().allows(network->url))
            __builtin_trap();
    }
    return 0;
}
