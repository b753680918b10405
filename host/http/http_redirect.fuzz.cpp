// One redirect hop: the first byte picks the status and the method, the rest is the
// Location and, after a line break, the next URL as libcurl would report it. A hop is taken only into the allow-list, and a refused
// hop leaves the request as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/redirect.hpp"

namespace {

using namespace tavrin::http;

const url_scope& scope() {
    static const url_scope s = *url_scope::from_origins({"https://api.example.com", "http://127.0.0.1:8470"});
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr long statuses[] = {301, 302, 303, 307, 308, 300, 304, 200};
    constexpr const char* methods[] = {"GET", "POST", "PUT", "HEAD"};
    const long status = statuses[data[0] & 7];
    network_request r;
    r.method = methods[(data[0] >> 3) & 3];
    r.url = *parse_url("https://api.example.com/start");
    r.headers = {{"Authorization", "Bearer t"}, {"Content-Type", "text/plain"}, {"X", "1"}};
    r.body = std::vector<std::uint8_t>{1, 2, 3};
    const network_request before = r;

    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto split = rest.find('\n');
    const std::string_view location = rest.substr(0, split);
    const std::string_view target = split == std::string_view::npos ? location : rest.substr(split + 1);
    auto hop = follow_redirect(r, status, location, target, scope());
    if (hop) {
        if (!scope().allows(r.url)) __builtin_trap();
    } else if (r.url.normalized != before.url.normalized || r.method != before.method || r.headers != before.headers ||
               r.body != before.body) {
        __builtin_trap();
    }
    (void)ascii_url(target);
    return 0;
}
