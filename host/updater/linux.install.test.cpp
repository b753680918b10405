/*
 * Tests the Linux install on real files in scratch folders: install_package must replace the
 * program completely or leave its content and mode as they were, and check_package_kind must
 * accept only a program for this machine or an archive holding one. The two differ in strictness:
 * install_package takes a few bytes after the ELF magic, while check_package_kind refuses a bare
 * header or another processor's program.
 */
#include "updater/platform.hpp"
#include "updater/testing/fixtures.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

TEST(Install, ReplacesTheProgramOrLeavesItUntouched) {
    const std::string program_zip =
        make_zip({{"TAVRIN/", ""}, {"TAVRIN/tavrin", "new from zip"}, {"TAVRIN/README", "x"}});
    // The ELF strings are split after \x7f because the E that follows would be read as another
    // hexadecimal digit of the escape.
    const struct {
        const char* name;
        std::string package;
        std::string expected;  // the program's content afterwards
        const char* error;     // empty: installed
    } cases[] = {
        {"program file",
         "\x7f"
         "ELF new",
         "\x7f"
         "ELF new",
         ""},
        {"archive", program_zip, "new from zip", ""},
        {"archive without the program", make_zip({{"other", "x"}}), "old",
         "exactly one file named tavrin"},
        {"archive with two programs", make_zip({{"a/tavrin", "1"}, {"b/tavrin", "2"}}), "old",
         "exactly one file named tavrin"},
        {"archive leaving its folder", make_zip({{"tavrin", "x"}, {"../../tavrin", "x"}}), "old",
         "outside its folder"},
    };
    for (const auto& c : cases) {
        const scratch dir;
        const auto program = dir.path() / "tavrin";
        write_file(program, "old");
        // The mode starts at 0700 so that the check below can tell a replaced file, which gets
        // 0755, from an untouched one.
        fs::permissions(program, fs::perms::owner_all);

        const auto installed = install_package(to_bytes(c.package), program);
        if (*c.error == '\0') {
            EXPECT_TRUE(installed.ok()) << c.name << ": " << installed.message();
        } else {
            ASSERT_FALSE(installed.ok()) << c.name;
            EXPECT_NE(installed.message().find(c.error), std::string::npos)
                << c.name << ": " << installed.message();
        }
        EXPECT_EQ(read_file(program), c.expected) << c.name;
        EXPECT_EQ(fs::status(program).permissions() & fs::perms::all,
                  *c.error ? fs::perms::owner_all
                           : (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec))
            << c.name;
        // Nothing is left beside the program, whatever happened.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << c.name;
    }
}

TEST(PackageKind, OnlyAProgramForThisMachineOrAnArchiveHoldingOne) {
    const std::string program = read_file("/bin/true");
    std::string other_machine = program;
    // On x86-64 the low byte of this field is 0x3E and becomes 0x7E, so a single bit separates
    // this file from the accepted one.
    other_machine[18] = static_cast<char>(other_machine[18] ^ 0x40);  // e_machine
    // The first 64 bytes of a 64-bit program are its whole ELF header, so "ELF header alone" has
    // the right machine and lacks only the rest of the file.
    const struct {
        const char* name;
        std::string package;
        bool accepted;
    } cases[] = {
        {"program", program, true},
        {"archive holding the program", make_zip({{"TAVRIN/tavrin", program}}), true},
        {"64 bytes (a hash)", std::string(64, '\x5a'), false},
        {"ELF header alone", program.substr(0, 64), false},
        {"ELF magic and zeros", "\x7f" "ELF" + std::string(200, '\0'), false},
        {"program of another processor", other_machine, false},
        {"script", "#!/bin/sh\necho hello\n", false},
        {"empty", "", false},
        {"archive without the program", make_zip({{"other", program}}), false},
        {"archive with two programs", make_zip({{"a/tavrin", "1"}, {"b/tavrin", "2"}}), false},
        {"archive leaving its folder", make_zip({{"tavrin", "x"}, {"../x", "x"}}), false},
        {"broken archive", "PK\x03\x04" + std::string(60, '\0'), false},
    };
    for (const auto& c : cases) {
        const auto kind = check_package_kind(to_bytes(c.package));
        EXPECT_EQ(kind.ok(), c.accepted) << c.name;
        // message() is read only after a real refusal; one wording covers every refused case,
        // including the archives for which install_package names a reason.
        if (!c.accepted && !kind.ok()) {
            EXPECT_EQ(kind.message(),
                      "the update package is neither a program for this machine nor a ZIP "
                      "archive holding one");
        }
    }
}

// The empty path names no file to replace; the install must answer a failure instead of throwing.
TEST(Install, RefusesAnUnknownProgramFile) {
    EXPECT_FALSE(install_package(to_bytes("x"), fs::path()).ok());
}

}  // namespace
}  // namespace tavrin::updater
