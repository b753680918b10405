/*
 * Checks the permission bits of private folders on a real file system, first for folders made or
 * narrowed directly, then for the user data folder found through the environment.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/test_files.hpp"

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

TEST(PrivateDir, NewAndExistingFoldersBecomeTheUsersAlone) {
    const test_files::scratch folder;
    const fs::path& root = folder.path();
    const auto wide = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(root / "open");
    // Set explicitly, because the mode of a newly created folder depends on the process's umask.
    fs::permissions(root / "open", wide);
    fs::create_directories(root / "group");
    fs::permissions(root / "group", fs::perms::owner_all | fs::perms::group_all);
    // "new" takes the creation path; the other two exist with modes 0755 and 0770 and must be
    // narrowed to 0700.
    for (const auto& dir : {root / "new", root / "open", root / "group"}) {
        EXPECT_TRUE(make_private_dir(dir).ok()) << dir;
        EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    }
}

TEST(PrivateDir, TheUserDataFolderIsPrivate) {
    const test_files::scratch folder;
    const fs::path& home = folder.path();
    fs::create_directories(home / "com.tavrin.app");
    fs::permissions(home / "com.tavrin.app", fs::perms::all);
    // Must come before the first call that asks GLib for the data directory, since GLib keeps its
    // first answer for the life of the process.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    EXPECT_EQ(user_data_dir(), home / "com.tavrin.app");
    EXPECT_EQ(fs::status(home / "com.tavrin.app").permissions(), fs::perms::owner_all);
}

}  // namespace
}  // namespace tavrin::paths
