/*
 * Exercises the archive functions from the signature check to files on disk. Each extraction test
 * builds its bytes in memory and unpacks them into its own scratch folder, so files found there
 * came from that call.
 */
#include "updater/zip_package.hpp"

#include "updater/testing/fixtures.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

TEST(ZipPackage, RecognisesArchivesByTheirFirstBytes) {
    // The third and fourth bytes count as a pair, so 3,5 fails; heads shorter than four bytes are
    // false too.
    const struct {
        bytes head;
        bool zip;
    } cases[] = {
        {{'P', 'K', 3, 4, 0}, true},    {{'P', 'K', 5, 6}, true},
        {{'P', 'K', 7, 8}, true},       {{'P', 'K', 3, 5}, false},
        {{'P', 'K', 1, 2}, false},      {{'P', 'K', 3}, false},
        {{0x7f, 'E', 'L', 'F'}, false}, {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_zip(c.head), c.zip);
}

TEST(ZipPackage, KnowsWhichEntryNamesStayInside) {
    // Two dots matter only as a whole part, so "x..y" passes.
    for (const char* inside : {"tavrin", "bin/tavrin", "a/./b", "dir/", "..a/b..", "x..y"})
        EXPECT_TRUE(entry_stays_inside(inside)) << inside;
    for (const char* outside : {"", "../tavrin", "a/../../b", "a/..", "/etc/passwd", "..",
                                "a\\..\\b", "C:/Windows/x", "C:x"})
        EXPECT_FALSE(entry_stays_inside(outside)) << outside;
}

TEST(ZipPackage, ExtractsFilesAndFolders) {
    const scratch dir;
    const auto zip = make_zip({{"bin/", ""}, {"bin/tavrin", "program"}, {"README", "lisez-moi"}});
    const auto files = extract_zip(to_bytes(zip), dir.path());
    ASSERT_TRUE(files.ok()) << files.message();
    // Three entries give two paths: the folder "bin/" is not listed.
    EXPECT_EQ(*files, (std::vector<fs::path>{dir.path() / "bin/tavrin", dir.path() / "README"}));
    EXPECT_EQ(read_file(dir.path() / "bin/tavrin"), "program");
    EXPECT_EQ(read_file(dir.path() / "README"), "lisez-moi");
}

TEST(ZipPackage, RefusesAnArchiveWithAnEntryLeavingTheFolderBeforeWritingAnything) {
    const scratch dir;
    const auto inner = dir.path() / "inner";
    fs::create_directories(inner);
    // The harmless entry comes first: checking names while writing would leave it in inner.
    const auto zip = make_zip({{"tavrin", "program"}, {"../escaped", "x"}});
    const auto files = extract_zip(to_bytes(zip), inner);
    ASSERT_FALSE(files.ok());
    EXPECT_NE(files.message().find("../escaped"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "escaped"));
    EXPECT_TRUE(fs::is_empty(inner));
}

TEST(ZipPackage, RefusesBytesThatAreNotAnArchive) {
    const scratch dir;
    // The first four bytes satisfy is_zip, so the refusal must come from reading the rest.
    EXPECT_FALSE(extract_zip(to_bytes("PK\x03\x04 not really"), dir.path()).ok());
}

}  // namespace
}  // namespace tavrin::updater
