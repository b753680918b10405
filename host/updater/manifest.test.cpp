/*
 * Checks manifest parsing, the date check and the package choice against small JSON bodies written
 * in place. Most tests are tables: each row holds an input and the expected value or refusal text,
 * and the loop prints the input when a row fails. Refusal texts are compared whole, so rewording a
 * message in the parser means changing the row here too.
 */
#include "updater/manifest.hpp"

#include <gtest/gtest.h>

namespace tavrin::updater {
namespace {

// Order matters: the more specific name comes first, and pick_package returns the first one it
// finds.
const std::vector<std::string> linux_targets = {"linux-x86_64-appimage", "linux-x86_64"};

TEST(Manifest, ReadsEveryField) {
    const auto m = parse_manifest(R"({
        "version": "0.1.2", "notes": "Corrections", "pub_date": "2025-03-04T09:15:02Z",
        "platforms": {"linux-x86_64": {"url": "https://h/p", "signature": "c2ln"}},
        "extra": [1, 2]})");
    // ASSERT rather than EXPECT, since the lines below dereference m and must not run on a failed
    // result.
    ASSERT_TRUE(m.ok()) << m.message();
    EXPECT_EQ(m->version_text, "0.1.2");
    EXPECT_EQ(m->notes, "Corrections");
    EXPECT_EQ(m->pub_date, "2025-03-04T09:15:02Z");
    // A member the parser has no field for must still be reachable through raw.
    EXPECT_EQ(m->raw["extra"], nlohmann::json({1, 2}));
    ASSERT_TRUE(m->platforms);
    EXPECT_EQ(m->platforms->at("linux-x86_64").url, "https://h/p");
}

TEST(Manifest, RefusesBodiesThatAreNotManifests) {
    // Each body breaks one rule and is otherwise acceptable up to that point, because parsing
    // stops at the first failure.
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        {"<html>", "the response is not valid JSON"},
        {"[]", "invalid type: expected a map"},
        {R"({"notes": "x"})", "missing field `version`"},
        {R"({"version": 2})", "invalid type for `version`: expected a string"},
        {R"({"version": "v0.1.2"})",
         "invalid value for `version`: `v0.1.2` is not a semantic version"},
        {R"({"version": "0.1.2", "pub_date": "2025-03-04 09:15"})",
         "invalid value for `pub_date`: `2025-03-04 09:15` is not an RFC 3339 date and time"},
        {R"({"version": "0.1.2", "notes": 5})", "invalid type for `notes`: expected a string"},
        {R"({"version": "0.1.2", "platforms": {"linux-x86_64": {"url": "https://h/p"}}})",
         "platforms.linux-x86_64: missing field `signature`"},
        {R"({"version": "0.1.2", "platforms": []})",
         "invalid type for `platforms`: expected a map"},
    };
    for (const auto& c : cases) {
        const auto m = parse_manifest(c.body);
        ASSERT_FALSE(m.ok()) << c.body;
        EXPECT_EQ(m.message(), c.error);
    }
}

// The accepted rows cover lower-case letters, a leap day, second 60, a fraction and the largest
// offset, 23:59.
TEST(Manifest, KnowsRfc3339DatesAndTimes) {
    for (const char* good : {"2025-03-04T09:15:02Z", "2025-03-04t09:15:02z", "2024-02-29T23:59:60Z",
                             "2025-03-04T09:15:02.123456+01:00", "2025-03-04T09:15:02-23:59"})
        EXPECT_TRUE(is_rfc3339(good)) << good;
    // Among these, 2025 has no 29 February, ".Z" has no digit after the point, "+0100" leaves five
    // characters where six are needed, and "Zx" has text after the zone.
    for (const char* bad :
         {"2025-03-04", "2025-03-04T09:15:02", "2025-02-29T00:00:00Z", "2025-13-01T00:00:00Z",
          "2025-03-04T24:00:00Z", "2025-03-04T09:15:02.Z", "2025-03-04T09:15:02+0100",
          "2025-03-04T09:15:02Zx", "2025-3-4T9:15:02Z"})
        EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

// The first row lists the plain target before the appimage one yet expects "u1", which shows that
// the order of linux_targets decides and not the order in the JSON.
TEST(Manifest, PicksTheFirstTargetPresentOrTheOwnPackage) {
    const struct {
        const char* body;
        const char* url;  // picked package, or the refusal text
        bool ok;
    } cases[] = {
        {R"({"version":"0.1.2","platforms":{"linux-x86_64":{"url":"u2","signature":"s"},
             "linux-x86_64-appimage":{"url":"u1","signature":"s"}}})",
         "u1", true},
        {R"({"version":"0.1.2","platforms":{"linux-x86_64":{"url":"u2","signature":"s"}}})", "u2",
         true},
        {R"({"version":"0.1.2","platforms":{"linux-x86_64-deb":{"url":"u","signature":"s"}}})",
         "None of the fallback platforms `[\"linux-x86_64-appimage\", \"linux-x86_64\"]` were "
         "found in the response `platforms` object",
         false},
        {R"({"version":"0.1.2","url":"u0","signature":"s"})", "u0", true},
        {R"({"version":"0.1.2","signature":"s"})",
         "the `url` field was not set on the updater response", false},
        {R"({"version":"0.1.2","url":"u0"})",
         "the `signature` field was not set on the updater response", false},
    };
    for (const auto& c : cases) {
        const auto m = parse_manifest(c.body);
        // Every body here parses, even those without a url or signature; those gaps are refused
        // only by pick_package.
        ASSERT_TRUE(m.ok()) << m.message();
        const auto picked = pick_package(*m, linux_targets);
        ASSERT_EQ(picked.ok(), c.ok) << c.body;
        EXPECT_EQ(c.ok ? picked->url : picked.message(), c.url);
    }
}

}  // namespace
}  // namespace tavrin::updater
