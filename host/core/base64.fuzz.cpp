// Base64 text comes from the page and from servers: any text is either refused or decoded
// to at most three bytes per four characters, what is decoded encodes back to text that
// decodes to the same bytes, and any bytes survive the round trip.
#include "core/base64.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = tavrin::base64::decode(text)) {
        if (decoded->size() > text.size() / 4 * 3) std::abort();
        if (tavrin::base64::decode(tavrin::base64::encode(*decoded)) != decoded) std::abort();
    }
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (tavrin::base64::decode(tavrin::base64::encode(bytes)) != bytes) std::abort();
    return 0;
}
