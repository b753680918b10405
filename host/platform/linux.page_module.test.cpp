/*
 * Installs the module three times under a temporary folder named after the process: fresh, again
 * while intact, and after junk has replaced it.
 */
#include "platform/linux.page_module.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The four null bytes remain when the file is missing, so the comparison fails instead of the
// read.
std::string head_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    return head;
}

TEST(PageModule, WrittenOnceKeptWhileIntactAndRestoredWhenDamaged) {
    const auto parent = fs::temp_directory_path() / ("page-module-" + std::to_string(getpid())) / "modules";
    auto first = tavrin::platform::install_page_module(parent);
    ASSERT_TRUE(first.ok()) << first.message();
    const auto file = *first / "tavrin-page-bridge.so";
    // The literal is split because a hex escape takes in every hex digit after it, and E is one.
    EXPECT_EQ(head_of(file), "\x7f" "ELF");
    const auto size = fs::file_size(file);
    EXPECT_EQ(fs::status(parent).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    const auto written = fs::last_write_time(file);
    auto again = tavrin::platform::install_page_module(parent);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(fs::last_write_time(file), written);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "half a module";
    ASSERT_TRUE(tavrin::platform::install_page_module(parent).ok());
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(head_of(file), "\x7f" "ELF");
    // The parent's own parent is the per-process folder, so nothing stays behind.
    fs::remove_all(parent.parent_path());
}

}  // namespace
