#pragma once
// Minisign signatures: Ed25519 over the file's BLAKE2b-512 hash ("ED", prehashed) or over
// the file itself ("Ed", legacy), plus a global signature that binds the trusted comment.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "updater/package_file.hpp"

namespace tavrin::updater {

struct public_key {
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 32> key;
};

struct signature {
    // The global signature does not cover the algorithm: a prehashed signature relabelled
    // as legacy verifies for the 64 bytes of the hash. Legacy ones are refused unless the
    // deployment accepts them.
    bool prehashed;
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, 64> over_file;
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global;
};

// The two-line public-key file ("untrusted comment: ..." then the Base64 key line).
result<public_key> parse_public_key(std::string_view file);

// The text of a ".sig" file: untrusted comment, signature line, trusted comment, global
// signature.
result<signature> parse_signature(std::string_view file);

// Checks key id, the signature over the package and the global signature. A prehashed
// signature is checked against `digest` (the package's BLAKE2b-512 hash), a legacy one
// against `package` itself.
result<void> verify(const public_key& key, const signature& sig, const package_digest& digest,
                    std::span<const std::uint8_t> package);

}  // namespace tavrin::updater
