#include "http/cookie_jar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "core/testing/files.hpp"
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

std::string cookie_line(const std::string& host, int n) {
    return host + "\tFALSE\t/\tFALSE\t4102444800\tc" + std::to_string(n) + "\tvalue-" + std::to_string(n);
}

// Lines of the jar's file, past its first.
std::vector<std::string> cookies_in(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(file));
    std::string l;
    std::getline(in, l);
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

// Adds a cookie as a response would, through the jar's share.
void set_cookie(cookie_jar& jar, const std::string& line) {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_SHARE, jar.share());
    curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    curl_easy_cleanup(h);
}

TEST(CookieJarFile, KeepsTheYoungestCookiesOfEachHostAndOfTheJar) {
    const test_files::scratch dir;
    std::string text = "# Netscape HTTP Cookie File\n";
    for (int n = 1; n <= 4; ++n) text += cookie_line("a.test", n) + "\n";
    for (int n = 1; n <= 2; ++n) text += cookie_line("b.test", n) + "\n";
    write_file(dir.path() / ".cookies", text);
    auto jar = cookie_jar::open(dir.path() / ".cookies", {.limits = {2, 3}});
    ASSERT_TRUE(jar.ok()) << jar.message();
    ASSERT_TRUE((*jar)->save().ok());
    EXPECT_EQ(cookies_in(dir.path() / ".cookies"),
              (std::vector<std::string>{cookie_line("a.test", 4), cookie_line("b.test", 1), cookie_line("b.test", 2)}));

    // A new cookie is the youngest: the oldest of the jar makes room for it.
    set_cookie(**jar, cookie_line("c.test", 1));
    ASSERT_TRUE((*jar)->save().ok());
    EXPECT_EQ(cookies_in(dir.path() / ".cookies"),
              (std::vector<std::string>{cookie_line("b.test", 1), cookie_line("b.test", 2), cookie_line("c.test", 1)}));
}

// A file past the bound used to give no cookie at all.
TEST(CookieJarFile, LargeFileGivesTheCookiesThatFit) {
    const test_files::scratch dir;
    std::string text = "# Netscape HTTP Cookie File\n";
    for (int n = 1; n <= 100; ++n) text += cookie_line("a.test", n) + "\n";
    write_file(dir.path() / ".cookies", text);
    const std::uint64_t bound = 28 + 3 * (cookie_line("a.test", 1).size() + 1) + 10;
    {
        auto jar = cookie_jar::open(dir.path() / ".cookies", {.max_file_bytes = bound});
        ASSERT_TRUE(jar.ok()) << jar.message();
        ASSERT_TRUE((*jar)->save().ok());
    }
    EXPECT_EQ(cookies_in(dir.path() / ".cookies"),
              (std::vector<std::string>{cookie_line("a.test", 1), cookie_line("a.test", 2), cookie_line("a.test", 3)}));
}

// A change is written by the jar's own thread, at once the first time, then no sooner than
// the interval allows; closing the jar writes what is left.
TEST(CookieJarFile, ChangesAreWrittenOffTheCallersThreadAtMostOncePerIntervalAndAtClose) {
    const test_files::scratch dir;
    const auto file = dir.path() / ".cookies";
    {
        auto jar = cookie_jar::open(file, {.save_interval = std::chrono::hours(1)});
        ASSERT_TRUE(jar.ok()) << jar.message();
        set_cookie(**jar, cookie_line("a.test", 1));
        (*jar)->changed();
        for (int i = 0; i < 2000 && cookies_in(file).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(cookies_in(file), std::vector<std::string>{cookie_line("a.test", 1)});

        set_cookie(**jar, cookie_line("a.test", 2));
        (*jar)->changed();
        EXPECT_EQ(cookies_in(file), std::vector<std::string>{cookie_line("a.test", 1)}) << "not before the interval";
    }
    EXPECT_EQ(cookies_in(file), (std::vector<std::string>{cookie_line("a.test", 1), cookie_line("a.test", 2)}));
}

}  // namespace
}  // namespace tavrin::http
