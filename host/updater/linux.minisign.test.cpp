/*
 * Tests the reading and checking of minisign keys and signatures against files made by a test
 * signer. The helpers split a signature file into lines and rebuild it with one line, or its
 * algorithm bytes, changed. check() then follows the updater's path: parse the signature, write
 * the package to a package_file, take the digest, verify. The tests cover untouched and altered
 * files, a prehashed signature passed off as legacy, and malformed public keys.
 */
#include "updater/minisign.hpp"

#include <sstream>

#include "updater/test_support.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string replace_line(const std::string& file, std::size_t index, const std::string& line) {
    auto lines = lines_of(file);
    lines.at(index) = line;
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The signature file with its algorithm bytes replaced; nothing else covers them.
std::string relabel(const std::string& signature_file, const std::string& algorithm) {
    // The decoded line starts with the two algorithm letters, so the copy must be two bytes long;
    // a longer name would run into the key id that follows.
    auto sig = base64::decode(lines_of(signature_file).at(1)).value();
    std::copy(algorithm.begin(), algorithm.end(), sig.begin());
    return replace_line(signature_file, 1, base64::encode(sig));
}

std::string read_algorithm(const std::string& signature_file) {
    const auto sig = base64::decode(lines_of(signature_file).at(1));
    // begin() + 2 needs at least two decoded bytes, which holds for the signer's output passed in
    // here.
    return sig ? std::string(sig->begin(), sig->begin() + 2) : std::string();
}

// Parses the signature file and checks `data` the way the updater does: hashed as it is
// written to disk.
result<void> check(const public_key& key, const std::string& data, const std::string& file) {
    auto sig = parse_signature(file);
    if (!sig) return sig.take_error();
    auto package = package_file::create();
    if (!package) return package.take_error();
    if (auto written = (*package)->append(to_bytes(data)); !written) return written;
    const auto digest = (*package)->finish();
    // Both forms go in: a prehashed signature is checked against the digest, a legacy one against
    // the raw bytes.
    return verify(key, *sig, digest, to_bytes(data));
}

TEST(Minisign, AcceptsOnlyUntouchedPackagesSignedWithTheKey) {
    const signer release_key, other_key;
    const auto key = parse_public_key(release_key.public_key_file());
    ASSERT_TRUE(key.ok()) << key.message();
    const std::string package = "#!/bin/sh\necho new version\n";
    const std::string prehashed = release_key.sign(package);
    const std::string legacy = release_key.sign(package, true);
    // Without this check the legacy rows below could pass while testing prehashed files twice.
    for (const auto& [file, algorithm] : {std::pair{prehashed, "ED"}, std::pair{legacy, "Ed"}})
        ASSERT_EQ(read_algorithm(file), algorithm);

    const struct {
        const char* name;
        std::string data;
        std::string signature;
        const char* error;  // empty: accepted
    } cases[] = {
        {"prehashed", package, prehashed, ""},
        {"legacy", package, legacy, ""},
        {"other key", package, other_key.sign(package), "was signed with key"},
        {"tampered package (prehashed)", package + " ", prehashed, "does not match"},
        {"tampered package (legacy)", "#" + package, legacy, "does not match"},
        {"altered trusted comment", package,
         replace_line(prehashed, 2, "trusted comment: timestamp:0\tfile:evil"), "altered"},
        {"global signature of another file", package,
         replace_line(prehashed, 3, lines_of(release_key.sign("other")).at(3)), "altered"},
        {"not a signature file", package, "untrusted comment: x\nnope\n", "not a minisign"},
        {"unknown algorithm", package, relabel(prehashed, "EE"), "unknown algorithm"},
    };
    for (const auto& c : cases) {
        const auto verdict = check(*key, c.data, c.signature);
        if (*c.error == '\0') {
            EXPECT_TRUE(verdict.ok()) << c.name << ": " << verdict.message();
        } else {
            ASSERT_FALSE(verdict.ok()) << c.name;
            EXPECT_NE(verdict.message().find(c.error), std::string::npos)
                << c.name << ": " << verdict.message();
        }
    }
}

TEST(Minisign, ARelabelledPrehashedSignatureReadsAsLegacyAndSignsTheHash) {
    // Why legacy signatures are refused by default: the relabelled signature is genuine for
    // the 64 bytes of the package's hash.
    const signer release_key;
    const auto key = parse_public_key(release_key.public_key_file());
    ASSERT_TRUE(key.ok());
    // The literal is split because E is a hex digit: "\x7fELF" in one piece would read \x7fE as a
    // single escape.
    const std::string package = "\x7f" "ELF the real program";
    const std::string relabelled = relabel(release_key.sign(package), "Ed");
    const auto sig = parse_signature(relabelled);
    ASSERT_TRUE(sig.ok()) << sig.message();
    EXPECT_FALSE(sig->prehashed);
    auto file = package_file::create();
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE((*file)->append(to_bytes(package)).ok());
    const auto hash = (*file)->finish();
    // The empty digest shows that the legacy path does not use it; the message is the hash itself.
    EXPECT_TRUE(verify(*key, *sig, {}, hash).ok());
}

TEST(Minisign, RefusesPublicKeysThatAreNotMinisignEd25519Keys) {
    const signer k;
    const std::string good = k.public_key_file();
    EXPECT_TRUE(parse_public_key(good).ok());
    const std::string key_line = good.substr(good.find('\n') + 1);
    // Cutting 4 base64 characters removes 3 decoded bytes. The "Xd" key has the right length, 2 +
    // 40 = 42 bytes, so its algorithm letters are what is wrong.
    for (const std::string& bad :
         {std::string(), key_line, "untrusted comment: x\n" + key_line.substr(4),
          "untrusted comment: x\n" + base64::encode(to_bytes("Xd" + std::string(40, 'k')))})
        EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
}

}  // namespace
}  // namespace tavrin::updater
