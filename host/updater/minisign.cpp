/*
 * Parses minisign public keys and signature files and checks a package against them. Both parsers
 * split the text into lines, decode the Base64 lines to an exact length and copy the bytes into
 * fixed arrays, so the later steps need no length checks. verify then takes both parsed values and
 * goes from the key id to the package signature to the global signature, stopping at the first
 * mismatch.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/base64.hpp"

namespace tavrin::updater {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Far beyond any real signature file; it is parsed before anything is downloaded.
constexpr std::size_t max_signature_file = 64 * 1024;

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text) {
    // The views point into the caller's text, which must outlive them. A final line end adds no
    // empty line, so "a\n" gives one line, but blank lines in between are kept and count as
    // positions.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Bad Base64 and a wrong length give the same empty result; callers index and copy at fixed
// offsets on the strength of this check.
std::optional<std::vector<std::uint8_t>> decode_exact(std::string_view line, std::size_t size) {
    auto bytes = base64::decode(line);
    if (!bytes || bytes->size() != size) return std::nullopt;
    return bytes;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Key ids are stored little-endian; minisign shows them most significant byte first.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        out += digits[*it >> 4];
        out += digits[*it & 15];
    }
    return out;
}

// libsodium returns 0 for a valid signature, hence the comparison. It takes no length for the
// signature or key, so sig must hold 64 bytes.
bool ed25519_ok(std::span<const std::uint8_t> sig, std::span<const std::uint8_t> message,
                const public_key& key) {
    return crypto_sign_verify_detached(sig.data(), message.data(), message.size(),
                                       key.key.data()) == 0;
}

}  // namespace

result<public_key> parse_public_key(std::string_view file) {
    const auto lines = lines_of(file);
    if (lines.size() < 2 || !lines[0].starts_with(untrusted_prefix))
        return fail("the updater public key is not a minisign public key file");
    // Two algorithm letters, eight bytes of key id and 32 of key: 42 bytes in all.
    const auto bytes = decode_exact(lines[1], 2 + 8 + 32);
    if (!bytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return fail("the updater public key is not a minisign Ed25519 key");
    public_key key{};
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

result<signature> parse_signature(std::string_view file) {
    if (file.size() > max_signature_file)
        return fail("the package signature is not a minisign signature file");
    const auto lines = lines_of(file);
    // Lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix))
        return fail("the package signature is not a minisign signature file");
    const auto sig = decode_exact(lines[1], 2 + 8 + 64);
    const auto global = decode_exact(lines[3], 64);
    if (!sig || !global) return fail("the package signature is not a minisign signature file");

    signature s{};
    const std::string_view algorithm(reinterpret_cast<const char*>(sig->data()), 2);
    if (algorithm != "ED" && algorithm != "Ed")
        return fail("the package signature uses an unknown algorithm");
    s.prehashed = algorithm == "ED";
    std::copy_n(sig->begin() + 2, 8, s.key_id.begin());
    std::copy_n(sig->begin() + 10, 64, s.over_file.begin());
    // Copied without its prefix, because the global signature covers just the text after it.
    s.trusted_comment = lines[2].substr(trusted_prefix.size());
    std::copy(global->begin(), global->end(), s.global.begin());
    return s;
}

result<void> verify(const public_key& key, const signature& sig, const package_digest& digest,
                    std::span<const std::uint8_t> package) {
    // A negative value is the failure; libsodium returns 1 when it was already initialised, so
    // repeated calls are fine.
    if (sodium_init() < 0) return fail("the signature library could not start");
    // Compared first so that a package signed with another key gets a message naming both ids
    // instead of a plain mismatch.
    if (sig.key_id != key.key_id)
        return fail("the package was signed with key " + hex(sig.key_id) +
                    ", not with the updater key " + hex(key.key_id));
    const bool signed_ok = sig.prehashed ? ed25519_ok(sig.over_file, digest, key)
                                         : ed25519_ok(sig.over_file, package, key);
    if (!signed_ok) return fail("the package signature does not match the package");

    // The global signature is made over the 64 signature bytes followed by the comment text; for
    // the comment "release" that is 71 bytes.
    std::vector<std::uint8_t> bound(sig.over_file.begin(), sig.over_file.end());
    bound.insert(bound.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (!ed25519_ok(sig.global, bound, key))
        return fail("the trusted comment of the package signature has been altered");
    return {};
}

}  // namespace tavrin::updater
