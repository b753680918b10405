// Credential entries from the page's key ids and keys. Input: key id, a 0xFF byte (never
// part of UTF-8), key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "credentials/entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::credentials;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\xff');
    const std::string key_id(input.substr(0, split));
    const std::string key(split == std::string_view::npos ? "" : input.substr(split + 1));
    // What the stores are given never holds a NUL and stays within their limits.
    if (const auto e = make_entry(key_id)) {
        if (e->account.find('\0') != std::string::npos || e->account.size() > 513 ||
            e->target != key_id + ".com.tavrin.app")
            __builtin_trap();
    }
    if (check_key(key)) {
        const auto units = utf16_units(key);
        if (!units || *units > 1280 || key.find('\0') != std::string::npos) __builtin_trap();
    }
    return 0;
}
