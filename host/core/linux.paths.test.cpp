/*
 * Exercises the Linux permission rules on real folders inside a scratch folder. Each case sets a
 * mode, and where it can an owner, then calls make_private_dir and reads the mode back. Folders
 * that others can merely read are tightened, while those they own or can write into are refused.
 * The last test goes through the two getters, with the data directory pointed at the scratch
 * folder.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/testing/files.hpp"

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

TEST(PrivateDir, NewAndExistingFoldersBecomeTheUsersAlone) {
    const test_files::scratch folder;
    const fs::path& root = folder.path();
    // This is 0755, and the "group" folder below gets 0750: others may read but not write, so both
    // must end at 0700 instead of being refused.
    const auto wide = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(root / "open");
    fs::permissions(root / "open", wide);
    fs::create_directories(root / "group");
    fs::permissions(root / "group", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    for (const auto& dir : {root / "new", root / "open", root / "group"}) {
        EXPECT_TRUE(make_private_dir(dir).ok()) << dir;
        EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    }
}

// What others can write into, or own, may already hold what they planted there.
TEST(PrivateDir, FoldersOthersOwnOrMayWriteAreRefusedAndLeftAsTheyAre) {
    const test_files::scratch folder;
    const fs::path& root = folder.path();
    // The owner is checked before the write bits, so "someone-elses", at 0777, must be refused for
    // its owner and not for being writable.
    const struct {
        const char* name;
        fs::perms mode;
        bool other_owner;
        const char* refusal;
    } cases[] = {
        {"group-writable", fs::perms::owner_all | fs::perms::group_all, false, "can be written by other users"},
        {"world-writable", fs::perms::all, false, "can be written by other users"},
        {"others-write-only", fs::perms::owner_all | fs::perms::others_write, false, "can be written by other users"},
        {"sticky", fs::perms::all | fs::perms::sticky_bit, false, "can be written by other users"},
        {"someone-elses", fs::perms::all, true, "belongs to another user"},
        {"someone-elses-private", fs::perms::owner_all, true, "belongs to another user"},
    };
    for (const auto& c : cases) {
        const auto dir = root / c.name;
        fs::create_directories(dir);
        fs::permissions(dir, c.mode);
        if (c.other_owner) {
            if (geteuid() != 0) continue;  // only root can make a folder someone else's
            ASSERT_EQ(chown(dir.c_str(), 4242, 4242), 0);
        }
        const auto made = make_private_dir(dir);
        ASSERT_FALSE(made.ok()) << c.name;
        EXPECT_NE(made.message().find(c.refusal), std::string::npos) << made.message();
        EXPECT_NE(made.message().find(dir.string()), std::string::npos) << made.message();
        // A refusal comes before the chmod, so the folder must keep its exact mode, sticky bit
        // included.
        EXPECT_EQ(fs::status(dir).permissions(), c.mode) << c.name;
    }
}

TEST(PrivateDir, TheUserDataFolderIsPrivateOrRefused) {
    const test_files::scratch folder;
    const fs::path& home = folder.path();
    // GLib reads this variable once and keeps the answer for the whole process, so it has to be
    // set before the first call to either getter.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    fs::create_directories(home / "com.tavrin.app");
    fs::permissions(home / "com.tavrin.app", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(user_data_dir(), home / "com.tavrin.app");
    // The getter tightens the folder itself, from 0705 to 0700, before prepare_user_data_dir is
    // called.
    EXPECT_EQ(fs::status(home / "com.tavrin.app").permissions(), fs::perms::owner_all);
    auto prepared = prepare_user_data_dir();
    ASSERT_TRUE(prepared.ok()) << prepared.message();
    EXPECT_EQ(*prepared, home / "com.tavrin.app");

    // At 0777 the same folder is refused, even though it passed a moment ago: each call inspects
    // it afresh.
    fs::permissions(home / "com.tavrin.app", fs::perms::all);
    EXPECT_FALSE(prepare_user_data_dir().ok());
}

}  // namespace
}  // namespace tavrin::paths
