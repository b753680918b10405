// The update manifest as the endpoint serves it: parsing, then picking the package.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updater/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::updater;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto m = parse_manifest(body);
    if (m) {
        // What a parsed manifest promises: a semantic version, an RFC 3339 date or none.
        if (!parse_version(m->version_text)) __builtin_trap();
        if (m->pub_date && !is_rfc3339(*m->pub_date)) __builtin_trap();
        (void)pick_package(*m, {"linux-x86_64-appimage", "linux-x86_64"});
    }
    (void)is_rfc3339(body);
    return 0;
}
