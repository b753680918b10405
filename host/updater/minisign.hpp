#pragma once
// Minisign signatures: Ed25519 over the file ("Ed", legacy) or over its BLAKE2b-512 hash
// ("ED", prehashed), plus a global signature that binds the trusted comment.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::updater {

struct public_key {
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 32> key;
};

// The two-line public-key file ("untrusted comment: ..." then the Base64 key line).
result<public_key> parse_public_key(std::string_view file);

// Checks `data` against the text of a ".sig" file: algorithm, key id, signature over the
// data, and the global signature over signature and trusted comment.
result<void> verify(const public_key& key, std::span<const std::uint8_t> data,
                    std::string_view signature_file);

}  // namespace tavrin::updater
