/*
 * Exercises recognition by content and by entry name. `program` fabricates the few PE header bytes
 * that installer_kind reads, with adjustable machine, header offset and size, so each refusal can
 * be provoked separately.
 */
#include "updater/installer_kind.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::updater {
namespace {

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// "MZ", the PE header's offset at 0x3C, then "PE\0\0" and the machine there.
std::string program(std::uint16_t machine, std::uint32_t header = 0x80, std::size_t size = 0x200) {
    std::string p(size, '\0');
    p[0] = 'M';
    p[1] = 'Z';
    // Stores the offset lowest byte first: 0x80 becomes 80 00 00 00.
    for (int i = 0; i < 4; ++i) p[0x3C + i] = static_cast<char>(header >> (8 * i));
    // When the header would not fit, only the offset is written. With 0x1FC and a size of 0x200,
    // the 6 bytes would end at 0x202, so the file points past its own end.
    if (header + 6 <= size) {
        p.replace(header, 4, std::string("PE\0\0", 4));
        p[header + 4] = static_cast<char>(machine & 0xFF);
        p[header + 5] = static_cast<char>(machine >> 8);
    }
    return p;
}

// The offset 0x10 case does get a valid signature and machine there, so it is refused purely
// because the header lies inside the first 0x40 bytes.
TEST(InstallerKind, TellsInstallerPackagesAndSetupProgramsByContent) {
    const std::string compound = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    const struct {
        const char* name;
        std::string content;
        std::optional<installer> kind;
    } cases[] = {
        {"installer package", compound + std::string(500, '\0'), installer::msi},
        {"compound magic alone", compound, std::nullopt},
        {"x86-64 program", program(0x8664), installer::setup},
        {"32-bit program", program(0x014C), std::nullopt},
        {"arm64 program", program(0xAA64), std::nullopt},
        {"PE header past the end", program(0x8664, 0x1000), std::nullopt},
        {"PE header inside the DOS header", program(0x8664, 0x10), std::nullopt},
        {"PE header cut short", program(0x8664, 0x1FC), std::nullopt},
        {"MZ alone", "MZ", std::nullopt},
        {"ELF program", "\x7f" "ELF" + std::string(200, '\0'), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(installer_kind(bytes(c.content)), c.kind) << c.name;
}

// "msi" has no dot and ".exe" has nothing before it, so neither counts as an installer;
// "folder.msi/" is a folder because of its trailing slash.
TEST(InstallerKind, FindsTheOneInstallerOfAnArchive) {
    using names = std::vector<std::string>;
    const struct {
        names entries;
        std::optional<std::string> found;
    } cases[] = {
        {{"TAVRIN/", "TAVRIN/TAVRIN_0.1.2_x64.msi", "TAVRIN/README"}, "TAVRIN/TAVRIN_0.1.2_x64.msi"},
        {{"setup.EXE"}, "setup.EXE"},
        {{"a.msi", "b.exe"}, std::nullopt},
        {{"notes.txt", "msi", ".exe"}, std::nullopt},
        {{"folder.msi/"}, std::nullopt},
        {{}, std::nullopt},
    };
    // The cases have no names, so a failure prints the number of entries to help find the one
    // concerned.
    for (const auto& c : cases) EXPECT_EQ(installer_entry(c.entries), c.found) << c.entries.size();
    EXPECT_EQ(installer_of_entry("x/TAVRIN.MSI"), installer::msi);
    EXPECT_EQ(installer_of_entry("x/setup.exe"), installer::setup);
}

}  // namespace
}  // namespace tavrin::updater
