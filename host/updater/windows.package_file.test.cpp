/*
 * Checks what a second open of a package file may do while its creator still holds it.
 */
#include "updater/package_file.hpp"

#include <gtest/gtest.h>

#include "updater/testing/fixtures.hpp"

namespace tavrin::updater {
namespace {

using namespace testing;

TEST(PackageFileOnWindows, OthersMayReadItButNotWriteIt) {
    auto file = package_file::create();
    ASSERT_TRUE(file.ok()) << file.message();
    ASSERT_TRUE((*file)->append(to_bytes("package")).ok());
    EXPECT_EQ(read_file((*file)->path()), "package");
    // Append mode truncates nothing, so this tests the open alone.
    EXPECT_FALSE(std::ofstream((*file)->path(), std::ios::app));
}

}  // namespace
}  // namespace tavrin::updater
