#include "http/cookie_jar.hpp"

#include <gtest/gtest.h>

#include "core/test_files.hpp"
#include "core/utf8_path.hpp"

namespace tavrin::http {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// The jar in a folder whose name is not ASCII, as a Windows profile folder can be.
TEST(CookieJarFile, CookiesSurviveASaveAndAReopen) {
    const test_files::scratch parent;
    const fs::path dir = parent.path() / path_from_utf8("jar-\xc3\xa9");
    const std::string cookie = "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsid\ts3cret";
    {
        // A missing folder is made.
        auto jar = cookie_jar::open(dir / ".cookies");
        ASSERT_TRUE(jar.ok()) << jar.message();
    }
    write_file(dir / ".cookies", "# Netscape HTTP Cookie File\n" + cookie + "\nnot a cookie\n");
    for (int round = 0; round < 2; ++round) {
        auto jar = cookie_jar::open(dir / ".cookies");
        ASSERT_TRUE(jar.ok()) << jar.message();
        ASSERT_TRUE((*jar)->save().ok());
    }
    EXPECT_NE(read_file(dir / ".cookies").find(cookie + "\n"), std::string::npos) << read_file(dir / ".cookies");
    EXPECT_EQ(read_file(dir / ".cookies").find("not a cookie"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavrin::http
