/*
 * Pins down parsing and ordering of versions through parse_version and the comparison operators: a
 * ladder of ascending versions, pairs that differ only in build metadata, and lists of texts to
 * refuse or accept.
 */
#include "updater/semver.hpp"

#include <gtest/gtest.h>

namespace tavrin::updater {
namespace {

TEST(Version, FollowsSemanticVersionPrecedence) {
    // Each is lower than the next.
    const char* ascending[] = {
        "0.1.0",        "0.1.1-0",       "0.1.1-2",          "0.1.1-11",
        "0.1.1-alpha",  "0.1.1-alpha.1", "0.1.1-alpha.beta", "0.1.1-beta",
        "0.1.1-beta.2", "0.1.1-beta.11", "0.1.1-rc.1",       "0.1.1",
        "0.1.2",        "0.2.0",         "0.10.0",           "1.0.0",
        "2.0.0",        "10.0.0",
    };
    // Compares neighbours both ways round, so an ordering that is not symmetric fails as well.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto lower = parse_version(ascending[i]), higher = parse_version(ascending[i + 1]);
        ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
        EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(*higher, *lower) << ascending[i + 1] << " > " << ascending[i];
    }
}

TEST(Version, IgnoresBuildMetadataInOrder) {
    EXPECT_EQ(*parse_version("0.1.1+build.7"), *parse_version("0.1.1"));
    EXPECT_EQ(*parse_version("1.0.0-rc.1+a"), *parse_version("1.0.0-rc.1+b"));
}

TEST(Version, RefusesWhatIsNotASemanticVersion) {
    // The last entry has the right shape but its major number does not fit in 64 bits.
    for (const char* bad :
         {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "v1.2.3", "1.2.3-", "1.2.3-01",
          "1.2.3-a..b", "1.2.3+", "1.2.3-a_b", " 1.2.3", "1.2.x", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_version(bad)) << bad;
    // Leading zeros are refused only in numeric pre-release identifiers: "0a" is not all digits,
    // and "001" is build metadata.
    for (const char* good : {"0.0.0", "1.2.3-0a", "1.2.3-x-y", "1.2.3+001", "1.2.3-a.0"})
        EXPECT_TRUE(parse_version(good)) << good;
}

}  // namespace
}  // namespace tavrin::updater
