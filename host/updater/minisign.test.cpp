/*
 * Checks signature verification from text to verdict: fixed key and signature texts are parsed,
 * the package goes through a package_file for its hash, and verify gets the results. Bad inputs
 * are made from good ones by swapping a line or the algorithm bytes, so that a refusal points to
 * one altered part. The case table matches refusals by a fragment of their message, which ties
 * them to the check meant to fail. One test hands verify a hash in place of a package, to pin down
 * what a relabelled signature covers.
 */
#include "updater/minisign.hpp"

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "updater/testing/fixtures.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

// getline drops the line ends and adds no empty line after a final newline, so a signature file
// gives indexes 0 to 3: untrusted comment, signature, trusted comment, global signature.
std::vector<std::string> lines_of(std::string_view file) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(file)};
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Counts lines from 0 and throws when there is no such line. The result ends in a newline whether
// or not the input did.
std::string replace_line(std::string_view file, std::size_t index, std::string_view line) {
    auto lines = lines_of(file);
    lines.at(index) = std::string(line);
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The signature file with its algorithm bytes replaced; nothing else covers them.
std::string relabel(std::string_view signature_file, std::string_view algorithm) {
    // The signature line decodes to 74 bytes: 2 for the algorithm, 8 for the key id, 64 for the
    // signature.
    auto sig = base64::decode(lines_of(signature_file).at(1)).value();
    // Overwrites as many bytes as `algorithm` has, so it must be two characters long; a longer one
    // would run into the key id.
    std::copy(algorithm.begin(), algorithm.end(), sig.begin());
    return replace_line(signature_file, 1, base64::encode(sig));
}

std::string read_algorithm(std::string_view signature_file) {
    const auto sig = base64::decode(lines_of(signature_file).at(1));
    return sig ? std::string(sig->begin(), sig->begin() + 2) : std::string();
}

// Parses the signature file and checks `data` the way the updater does: hashed as it is
// written to disk.
result<void> check(const public_key& key, std::string_view data, std::string_view file) {
    // Parsed first, so that a malformed file is answered before a folder is made on disk.
    auto sig = parse_signature(file);
    if (!sig) return sig.take_error();
    auto package = package_file::create();
    if (!package) return package.take_error();
    if (auto written = (*package)->append(to_bytes(data)); !written) return written;
    const auto digest = (*package)->finish();
    // Both forms of the package are passed, since the parsed signature decides whether the digest
    // or the bytes are checked.
    return verify(key, *sig, digest, to_bytes(data));
}

// Made once with the minisign tool (`minisign -G -W`, then `minisign -S [-l] -t release`),
// so the tests run where the tool does not.
constexpr std::string_view release_public_key =
    "untrusted comment: minisign public key A1C7234A0084B71A\n"
    "RWQat4QASiPHobCjQHPXfyNkvWs8PIjc7cxF6rrahFT4FcWtuZfZCng2\n";

// The release signatures below cover exactly these 27 bytes; changing the text means signing it
// again.
constexpr std::string_view package = "#!/bin/sh\necho new version\n";

// `package` signed with the release key.
constexpr std::string_view prehashed =
    "untrusted comment: signature from minisign secret key\n"
    "RUQat4QASiPHoR2tDKMqMgtXTR+fen8jdAdXBa89K0JrK+3202skoWWlrX1J"
    "pNVgyVEwIkyX91mp6PbmxDkfuqHtEr3mjNXvawo=\n"
    "trusted comment: release\n"
    "WWJz0E2k6e9N/152Obl03u6ZBBakH2gh3KV8EtVL+YO5h10pf7C9gYUyB8qzai7PF7ZmlzkPD+CKdp4v97cYDQ==\n";
constexpr std::string_view legacy =
    "untrusted comment: signature from minisign secret key\n"
    "RWQat4QASiPHoWdGCWRSk/B+ZRPtTBI9S9mQ62pxYqWxD33TKoRLCA9iiGfc"
    "MQ4M8LINF/aHbvMTwJT/Ym6FMjmN0zbDLt/Gbwk=\n"
    "trusted comment: release\n"
    "whXgqIJEyE1+JzzQ1zN0J5eK/xBq5i8ynt+kV5jvFxEATlAlpxxUx64VBYLoWTjmFASK67pLCvBgKUHwoJNXDw==\n";

// `package` signed with another key.
constexpr std::string_view other_key_prehashed =
    "untrusted comment: signature from minisign secret key\n"
    "RUQCAfzngL2cCTynIRt3kqkO4Ooiu3r2VmJtsf3DeP/ATYionmc6dBjvFc6D"
    "d3/2ugYrqtCzVcRnJU2L391EpbaDzBkKP36pXQg=\n"
    "trusted comment: release\n"
    "oxufWSdKyCmYoWKVLCskhB318roY+/UtSLYP+KajR01PpmgntiYP1+03mSP5mR4uMPXtANOm1Jdl7QX1Ub/wDQ==\n";

// The global signature line of "other" signed with the release key.
constexpr std::string_view other_file_global =
    "2HlKysI2qtu0IxL7JYrKRmuwBm6Ag/SpJAL8UzROf6V6lg0ywxm2NXPlNIJ+gs8NZhWox+ZscZ++Gw8RW7eHCg==";

TEST(Minisign, AcceptsOnlyUntouchedPackagesSignedWithTheKey) {
    const auto key = parse_public_key(release_public_key);
    ASSERT_TRUE(key.ok()) << key.message();
    // Makes sure the two texts really take the two paths through verify; with the same algorithm
    // in both, one path would go untested without a failure.
    for (const auto& [file, algorithm] : {std::pair{prehashed, "ED"}, std::pair{legacy, "Ed"}})
        ASSERT_EQ(read_algorithm(file), algorithm);

    // The tampered cases change one byte's worth of data, at the end or at the front, and keep the
    // signature. The altered comment and the foreign global signature leave the package and its
    // own signature intact, so nothing but the global check can catch them; the foreign one was
    // even made with the right key. "EE" keeps the key id and signature bytes and changes the
    // algorithm alone.
    const struct {
        const char* name;
        std::string data;
        std::string signature;
        const char* error;  // empty: accepted
    } cases[] = {
        {"prehashed", std::string(package), std::string(prehashed), ""},
        {"legacy", std::string(package), std::string(legacy), ""},
        {"other key", std::string(package), std::string(other_key_prehashed),
         "was signed with key"},
        {"tampered package (prehashed)", std::string(package) + " ", std::string(prehashed),
         "does not match"},
        {"tampered package (legacy)", "#" + std::string(package), std::string(legacy),
         "does not match"},
        {"altered trusted comment", std::string(package),
         replace_line(prehashed, 2, "trusted comment: timestamp:0\tfile:evil"), "altered"},
        {"global signature of another file", std::string(package),
         replace_line(prehashed, 3, other_file_global), "altered"},
        {"not a signature file", std::string(package), "untrusted comment: x\nnope\n",
         "not a minisign"},
        {"unknown algorithm", std::string(package), relabel(prehashed, "EE"),
         "unknown algorithm"},
    };
    for (const auto& c : cases) {
        const auto verdict = check(*key, c.data, c.signature);
        if (*c.error == '\0') {
            EXPECT_TRUE(verdict.ok()) << c.name << ": " << verdict.message();
        } else {
            // Ends the test at a wrongly accepted case, as there is no refusal message to search;
            // the cases after it are then not run.
            ASSERT_FALSE(verdict.ok()) << c.name;
            EXPECT_NE(verdict.message().find(c.error), std::string::npos)
                << c.name << ": " << verdict.message();
        }
    }
}

TEST(Minisign, ARelabelledPrehashedSignatureReadsAsLegacyAndSignsTheHash) {
    // Why legacy signatures are refused by default: the relabelled signature is genuine for
    // the 64 bytes of the package's hash.
    const auto key = parse_public_key(release_public_key);
    ASSERT_TRUE(key.ok());
    // Key id, signature bytes and global signature stay as they were, so the key still matches.
    const std::string relabelled = relabel(prehashed, "Ed");
    const auto sig = parse_signature(relabelled);
    ASSERT_TRUE(sig.ok()) << sig.message();
    EXPECT_FALSE(sig->prehashed);
    auto file = package_file::create();
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE((*file)->append(to_bytes(package)).ok());
    const auto hash = (*file)->finish();
    // The hash stands where the package goes, because that is what a legacy signature is checked
    // against; the digest plays no part and is left at zero.
    EXPECT_TRUE(verify(*key, *sig, {}, hash).ok());
}

TEST(Minisign, RefusesPublicKeysThatAreNotMinisignEd25519Keys) {
    const std::string good(release_public_key);
    // The unaltered text has to parse first, or the refusals below would prove nothing.
    EXPECT_TRUE(parse_public_key(good).ok());
    const std::string key_line = good.substr(good.find('\n') + 1);
    // In order: an empty text, the key line without its comment line, a shortened key and a wrong
    // algorithm. Dropping four Base64 characters removes three bytes, so the line still decodes
    // but to 39 bytes instead of 42. The last one has the full 42 bytes (2 + 40) and differs in
    // its algorithm, "Xd".
    for (const std::string& bad :
         {std::string(), key_line, "untrusted comment: x\n" + key_line.substr(4),
          "untrusted comment: x\n" + base64::encode(to_bytes("Xd" + std::string(40, 'k')))})
        EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
}

}  // namespace
}  // namespace tavrin::updater
