#include "core/paths.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace tavrin::paths {
namespace {

namespace fs = std::filesystem;

TEST(PrivateDir, NewAndExistingFoldersBecomeTheUsersAlone) {
    std::string pattern = (fs::temp_directory_path() / "paths-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    const auto wide = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(root / "open");
    fs::permissions(root / "open", wide);
    fs::create_directories(root / "group");
    fs::permissions(root / "group", fs::perms::owner_all | fs::perms::group_all);
    { std::ofstream(root / "file") << "x"; }

    const struct {
        fs::path dir;
        bool ok;
    } cases[] = {
        {root / "new", true},
        {root / "missing" / "parents" / "new", true},
        {root / "open", true},
        {root / "group", true},
        {root / "file", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make_private_dir(c.dir).ok(), c.ok) << c.dir;
        if (c.ok) {
            EXPECT_EQ(fs::status(c.dir).permissions(), fs::perms::owner_all) << c.dir;
        }
    }
    fs::remove_all(root);
}

TEST(PrivateDir, TheUserDataFolderIsPrivate) {
    std::string pattern = (fs::temp_directory_path() / "paths-XXXXXX").string();
    const fs::path home = mkdtemp(pattern.data());
    fs::create_directories(home / "com.tavrin.app");
    fs::permissions(home / "com.tavrin.app", fs::perms::all);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    EXPECT_EQ(user_data_dir(), home / "com.tavrin.app");
    EXPECT_EQ(fs::status(home / "com.tavrin.app").permissions(), fs::perms::owner_all);
    fs::remove_all(home);
}

}  // namespace
}  // namespace tavrin::paths
