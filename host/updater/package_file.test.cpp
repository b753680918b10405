/*
 * Writes packages through package_file and compares its size, hash, mapped view and file with the
 * bytes that went in, then checks that the folder is gone.
 */
#include "updater/package_file.hpp"

#include <sodium.h>

#include "updater/testing/fixtures.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

TEST(PackageFile, HoldsAndHashesThePackageAndLeavesNothingBehind) {
    const std::string content = "first piece, " + std::string(100000, 'x') + ", last piece";
    const auto bytes = to_bytes(content);
    // Declared outside the block so that the path outlives the object whose destructor removes the
    // folder.
    fs::path folder;
    {
        auto file = package_file::create();
        ASSERT_TRUE(file.ok()) << file.message();
        folder = (*file)->path().parent_path();
        // The 100025 bytes go in as 24 pieces of 4096 and a last one of 1721, so a short final
        // piece is covered too.
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            ASSERT_TRUE((*file)->append(std::span(bytes).subspan(at, std::min<std::size_t>(4096, bytes.size() - at))).ok());
        EXPECT_EQ((*file)->size(), content.size());

        // Hashing in one go must give the same digest as hashing piece by piece.
        package_digest expected{};
        crypto_generichash(expected.data(), expected.size(), bytes.data(), bytes.size(), nullptr, 0);
        EXPECT_EQ((*file)->finish(), expected);
        // Declared after `file`, so the mapping is released before the folder is removed.
        const auto view = (*file)->view();
        ASSERT_TRUE(view.ok()) << view.message();
        EXPECT_EQ(std::string(view->bytes().begin(), view->bytes().end()), content);
        EXPECT_EQ(read_file((*file)->path()), content);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(PackageFile, AnEmptyPackageHasAnEmptyView) {
    auto file = package_file::create();
    ASSERT_TRUE(file.ok()) << file.message();
    const auto view = (*file)->view();
    ASSERT_TRUE(view.ok()) << view.message();
    EXPECT_TRUE(view->bytes().empty());
}

}  // namespace
}  // namespace tavrin::updater
