/*
 * Decides whether a package is a Windows Installer file or an x86-64 setup program. installer_kind
 * looks at the content, checking sizes before it reads; installer_entry and installer_of_entry
 * work from archive entry names through one shared suffix test.
 */
#include "updater/installer_kind.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrin::updater {
namespace {

constexpr std::array<std::uint8_t, 8> compound_file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint16_t amd64 = 0x8664;

// Starts at the highest byte and shifts down: 64 86 gives 0x86, then 0x8664. The caller must make
// sure that `at + width` lies within the bytes.
std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

// "MZ", then at the offset found at 0x3C the signature "PE\0\0" and the machine.
bool is_x64_program(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    // Held in 64 bits so that adding 6 to an offset near 0xFFFFFFFF cannot wrap round and pass the
    // size check.
    const std::uint64_t header = little_endian(bytes, 0x3C, 4);
    if (header < 0x40 || header + 6 > bytes.size()) return false;
    return std::memcmp(bytes.data() + header, "PE\0\0", 4) == 0 && little_endian(bytes, header + 4, 2) == amd64;
}

// Only the name is lowered, so `suffix` must be lower case. A name that is nothing but the suffix,
// such as ".exe", does not match.
bool ends_with_any_case(const std::string& name, std::string_view suffix) {
    if (name.size() <= suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

}  // namespace

std::optional<installer> installer_kind(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > compound_file.size() && std::equal(compound_file.begin(), compound_file.end(), bytes.begin()))
        return installer::msi;
    if (is_x64_program(bytes)) return installer::setup;
    return std::nullopt;
}

std::optional<std::string> installer_entry(const std::vector<std::string>& names) {
    std::optional<std::string> found;
    for (const auto& name : names) {
        if (name.ends_with('/') || !(ends_with_any_case(name, ".msi") || ends_with_any_case(name, ".exe"))) continue;
        if (found) return std::nullopt;
        found = name;
    }
    return found;
}

// Whatever does not end in ".msi" counts as a setup program, so pass only names that
// installer_entry returned.
installer installer_of_entry(const std::string& name) {
    return ends_with_any_case(name, ".msi") ? installer::msi : installer::setup;
}

}  // namespace tavrin::updater
