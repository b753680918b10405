/*
 * Checks how cookie lines are reduced to identities and which lines survive the limits. The lines
 * are built with a fixed path and expiry, so two of them differ in identity only by domain or
 * name. The table of limits uses a new cookie_ages for each case, while the last test feeds one
 * object several listings, each relying on the ages left by the call before.
 */
#include "http/cookie_ages.hpp"

#include <gtest/gtest.h>

namespace tavrin::http {
namespace {

std::string line(const std::string& domain, const std::string& name, const std::string& value = "v") {
    return domain + "\tFALSE\t/\tFALSE\t4102444800\t" + name + "\t" + value;
}

TEST(CookieIdentity, DomainPathAndNameOfANetscapeLine) {
    // The second case loses its prefix, its leading dot and its capitals, and its value holds a
    // tab, which is accepted. The "..." domain has nothing left once its dots are gone.
    const struct {
        std::string line;
        std::string identity;
    } cases[] = {
        {"api.example.fr\tFALSE\t/\tTRUE\t0\tsid\tabc", "api.example.fr\t/\tsid"},
        {"#HttpOnly_.Example.FR\tTRUE\t/app\tTRUE\t0\tsid\ta\tb", "example.fr\t/app\tsid"},
        {"# Netscape HTTP Cookie File", ""},
        {"", ""},
        {"#HttpOnly_", ""},
        {"a\tb\tc\td\te\tf", ""},
        {"\tFALSE\t/\tFALSE\t0\tsid\tv", ""},
        {"h\tFALSE\t/\tFALSE\t0\t\tv", ""},
        {"...\tFALSE\t/\tFALSE\t0\tn\tv", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cookie_identity(c.line), c.identity) << c.line;
    EXPECT_EQ(cookie_host("example.fr\t/\tsid"), "example.fr");
}

TEST(CookieAges, EachHostAndTheJarKeepTheirYoungest) {
    const cookie_limits limits{2, 3};
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> kept;
    } cases[] = {
        {{line("a", "1"), line("a", "2")}, {line("a", "1"), line("a", "2")}},
        {{line("a", "1"), line("a", "2"), line("a", "3")}, {line("a", "2"), line("a", "3")}},
        {{line("a", "1"), line("b", "1"), line("a", "2"), line("c", "1")},
         {line("b", "1"), line("a", "2"), line("c", "1")}},
        {{line("a", "1"), line("A", "1", "again"), "bad", line("b", "1")}, {line("a", "1"), line("b", "1")}},
    };
    // In the last case "A" and "a" share an identity, so the later line is passed over, value
    // included.
    for (const auto& c : cases) {
        cookie_ages ages;
        EXPECT_EQ(ages.keep(c.lines, limits), c.kept) << c.lines.size();
    }
}

// libcurl lists cookies in its own order: the age of a cookie is when the jar first saw it,
// and a new value does not make it younger.
TEST(CookieAges, AgeIsWhenFirstSeenWhateverTheListingOrder) {
    cookie_ages ages;
    const cookie_limits limits{2, 10};
    ASSERT_EQ(ages.keep({line("a", "old")}, limits).size(), 1u);
    EXPECT_EQ(ages.keep({line("a", "new"), line("a", "old", "changed")}, limits),
              (std::vector<std::string>{line("a", "old", "changed"), line("a", "new")}));
    // The ages are now old 0, new 1 and newest 2; with two allowed per host, old is dropped and
    // its age forgotten. In the next call it gets 3, which makes new the oldest.
    EXPECT_EQ(ages.keep({line("a", "newest"), line("a", "new"), line("a", "old", "changed")}, limits),
              (std::vector<std::string>{line("a", "new"), line("a", "newest")}));
    // A cookie gone from the jar and set again is young.
    EXPECT_EQ(ages.keep({line("a", "old"), line("a", "new"), line("a", "newest")}, limits),
              (std::vector<std::string>{line("a", "newest"), line("a", "old")}));
}

}  // namespace
}  // namespace tavrin::http
