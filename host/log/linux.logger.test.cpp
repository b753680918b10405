/*
 * Checks what file_output does with the file system on Linux: symbolic links in the log's place,
 * and the permissions of the file it opens. Both tests go through file_output::open, and the first
 * also through the rotation inside append, since each path opens the file anew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing/files.hpp"
#include "log/logger.hpp"

namespace tavrin::log {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;

using LogFileOnLinux = test_files::in_scratch;

TEST_F(LogFileOnLinux, ALinkInTheFilesPlaceIsNeverWrittenThrough) {
    const auto path = dir / "TAVRIN.log";
    const auto target = dir / "elsewhere";
    { std::ofstream(target) << "untouched\n"; }
    const std::string line = "[2025-03-04][09:15:02][x][INFO] twenty\n";

    // A link found when the log opens, and one put in place while it is open, before a rotation.
    fs::create_symlink(target, path);
    // The line is 39 bytes, so one fits within 60, while a second would make 78 and force a
    // rotation.
    auto opened = file_output::open(path, 60);
    ASSERT_TRUE(opened.ok());
    opened->append(line);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_file(path), line);

    // The open handle still refers to the removed file, so the new link is met only when the
    // rotation reopens the path.
    fs::remove(path);
    fs::create_symlink(target, path);
    opened->append(line);  // past 60 bytes: starts afresh
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_file(path), line);
    EXPECT_EQ(read_file(target), "untouched\n");
}

TEST_F(LogFileOnLinux, TheFileIsTheUsersAlone) {
    const auto fresh = dir / "fresh.log";
    const auto wide = dir / "wide.log";
    { std::ofstream(wide) << "old\n"; }
    fs::permissions(wide, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    for (const auto& path : {fresh, wide}) {
        auto out = file_output::open(path, max_file_bytes);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << path;
    }
    // Narrowing the permissions must not empty a log kept from an earlier run.
    EXPECT_EQ(read_file(wide), "old\n");
}

}  // namespace
}  // namespace tavrin::log
