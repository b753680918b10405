// "data:" URLs from the page, decoded by the bridge itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/data_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    auto decoded = tavrin::http::decode_data_url(url);
    // Decoding never makes more bytes than the text has.
    if (decoded && decoded->bytes.size() > url.size()) __builtin_trap();
    return 0;
}
