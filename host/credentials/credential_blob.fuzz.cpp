// Credential blobs as another program may have written them.
#include <cstddef>
#include <cstdint>

#include "credentials/blob.hpp"
#include "credentials/entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::credentials;
    const auto text = decode_blob({data, size});
    // What is read back is UTF-8 that encodes to the very same bytes.
    if (text && (!utf16_units(*text) || encode_blob(*text) != std::vector<std::uint8_t>(data, data + size)))
        __builtin_trap();
    return 0;
}
