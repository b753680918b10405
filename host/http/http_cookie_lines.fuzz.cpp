// The cookie jar's file, read back at start: one cookie a line, kept within the limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookie_ages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    tavrin::http::cookie_ages ages;
    const tavrin::http::cookie_limits limits{3, 5};
    const auto kept = ages.keep(lines, limits);
    // Within the limits, every kept line a cookie, and the same lines kept again.
    if (kept.size() > limits.total) __builtin_trap();
    for (const auto& line : kept)
        if (tavrin::http::cookie_identity(line).empty()) __builtin_trap();
    if (ages.keep(kept, limits) != kept) __builtin_trap();
    return 0;
}
