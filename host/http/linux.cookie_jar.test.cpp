#include "http/cookie_jar.hpp"

#include <gtest/gtest.h>

#include "core/testing/files.hpp"

namespace tavrin::http {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

class CookieJar : public test_files::in_scratch {
  protected:
    const std::string cookie = "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsid\ts3cret";
};

TEST_F(CookieJar, KeepsItsCookiesInAPrivateFile) {
    write_file(dir / ".cookies", "# Netscape HTTP Cookie File\n" + cookie + "\nnot a cookie line\n");
    auto jar = cookie_jar::open(dir / ".cookies");
    ASSERT_TRUE(jar.ok()) << jar.message();
    ASSERT_TRUE((*jar)->save().ok());
    EXPECT_NE(read_file(dir / ".cookies").find(cookie + "\n"), std::string::npos) << read_file(dir / ".cookies");
    EXPECT_EQ(fs::status(dir / ".cookies").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Nothing left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(CookieJar, FollowsNoLink) {
    // Another user's file, reached through links planted where the jar and the temporary
    // file it used to be written through (a fixed name) live.
    const fs::path victim = dir / "victim";
    write_file(victim, "# Netscape HTTP Cookie File\n" + cookie + "\n");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(victim, dir / ".cookies");
    fs::create_symlink(victim, dir / ".cookies.tmp");

    auto jar = cookie_jar::open(dir / ".cookies");
    ASSERT_TRUE(jar.ok()) << jar.message();
    ASSERT_TRUE((*jar)->save().ok());
    EXPECT_EQ(read_file(victim), "# Netscape HTTP Cookie File\n" + cookie + "\n");
    EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The jar's own name now holds a file of its own, without the link's cookies.
    EXPECT_FALSE(fs::is_symlink(dir / ".cookies"));
    EXPECT_EQ(read_file(dir / ".cookies").find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::http
