#include "http/cookie_jar.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/utf8_path.hpp"

namespace tavrin::http {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The jar in a folder whose name is not ASCII, as a Windows profile folder can be.
TEST(CookieJarFile, CookiesSurviveASaveAndAReopen) {
    const fs::path dir = fs::temp_directory_path() /
                         path_from_utf8("tavrin-jar-\xc3\xa9-" + std::to_string(std::random_device{}()));
    const std::string cookie = "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tsid\ts3cret";
    fs::remove_all(dir);
    {
        // A missing folder is made.
        auto jar = cookie_jar::open(dir / ".cookies");
        ASSERT_TRUE(jar.ok()) << jar.message();
    }
    std::ofstream(dir / ".cookies", std::ios::binary) << "# Netscape HTTP Cookie File\n" << cookie << "\nnot a cookie\n";
    for (int round = 0; round < 2; ++round) {
        auto jar = cookie_jar::open(dir / ".cookies");
        ASSERT_TRUE(jar.ok()) << jar.message();
        ASSERT_TRUE((*jar)->save().ok());
    }
    EXPECT_NE(read_file(dir / ".cookies").find(cookie + "\n"), std::string::npos) << read_file(dir / ".cookies");
    EXPECT_EQ(read_file(dir / ".cookies").find("not a cookie"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavrin::http
