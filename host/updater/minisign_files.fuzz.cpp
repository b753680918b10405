// Minisign public-key and signature files, and the check of a parsed signature.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "updater/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::updater;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parse_public_key(text);
    const auto sig = parse_signature(text);
    if (sig) {
        // A fixed key: a signature it accepts for this data would be a forgery.
        public_key key{};
        key.key_id = sig->key_id;
        const package_digest digest{};
        if (verify(key, *sig, digest, std::span(data, size))) __builtin_trap();
    }
    return 0;
}
