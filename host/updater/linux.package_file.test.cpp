/*
 * Checks that the package's folder and file carry owner-only permissions.
 */
#include "updater/package_file.hpp"

#include <gtest/gtest.h>

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

TEST(PackageFileOnLinux, OnlyTheUserCanReachIt) {
    auto file = package_file::create();
    ASSERT_TRUE(file.ok()) << file.message();
    const auto& path = (*file)->path();
    // The mask drops the set-id and sticky bits, leaving 0700 for the folder and 0600 for the
    // file.
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace tavrin::updater
