/*
 * Checks the names built for an entry and the limits on key ids and keys, at the boundary and just
 * past it. Accented letters and clefs tell bytes, characters and UTF-16 units apart, and several
 * refusals are compared word for word.
 */
#include "credentials/entry.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::credentials::check_key;
using tavrin::credentials::make_entry;

TEST(Entry, NamesTheTargetAfterKeyIdAndService) {
    auto e = make_entry("0b6c-user");
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e->target, "0b6c-user.com.tavrin.app");
    EXPECT_EQ(e->account, "0b6c-user");
    EXPECT_EQ(e->service, "com.tavrin.app");

    // An empty id still leaves the dot and the service name, so the target is not empty.
    auto empty = make_entry("");
    ASSERT_TRUE(empty.ok()) << "an empty key id is accepted";
    EXPECT_EQ(empty->target, ".com.tavrin.app");
}

TEST(Entry, RefusesKeyIdsOverTheLimitInUtf8Bytes) {
    EXPECT_TRUE(make_entry(std::string(513, 'a')).ok());
    auto refused = make_entry(std::string(514, 'a'));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "Attribute 'user' is longer than platform limit of 513 chars");
    // 257 two-byte characters: 257 characters, 514 bytes.
    std::string accented;
    for (int i = 0; i < 257; ++i) accented += "é";
    EXPECT_FALSE(make_entry(accented).ok());
}

TEST(Key, LimitIsCountedInUtf16Units) {
    // 1280 units of two bytes are exactly 2560, the longest key accepted.
    EXPECT_TRUE(check_key(std::string(1280, 'k')).ok());
    auto refused = check_key(std::string(1281, 'k'));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    // "é" is two UTF-8 bytes but one UTF-16 unit; "𝄞" is four bytes and two units.
    std::string accented;
    // This text is 2560 bytes in UTF-8 but only 1280 units, so it sits exactly on the limit.
    for (int i = 0; i < 1280; ++i) accented += "é";
    EXPECT_TRUE(check_key(accented).ok());
    std::string clefs;
    // 640 clefs would be 1280 units and fit; one more makes 1282 units, or 2564 bytes.
    for (int i = 0; i < 641; ++i) clefs += "𝄞";
    EXPECT_FALSE(check_key(clefs).ok());
}

TEST(Entry, RefusesNulInsideKeyIdOrKey) {
    using namespace std::string_literals;
    // The s suffix keeps the characters from the NUL onwards. A plain literal turned into a
    // std::string would stop there and the case would test nothing.
    const struct {
        std::string key_id, key;
        const char* refusal;  // empty: accepted
    } cases[] = {
        {"user-1", "clé", ""},
        {"user\0-1"s, "clé", "Attribute user is invalid: cannot contain a NUL character"},
        {"\0"s, "clé", "Attribute user is invalid: cannot contain a NUL character"},
        {"user-1", "cl\0é"s, "Attribute password is invalid: cannot contain a NUL character"},
        {"user-1", "clé\0"s, "Attribute password is invalid: cannot contain a NUL character"},
    };
    for (const auto& c : cases) {
        auto e = make_entry(c.key_id);
        auto k = check_key(c.key);
        // Takes the key id's refusal first, and an empty text when both are accepted.
        const std::string refusal = !e.ok() ? e.message() : !k.ok() ? k.message() : "";
        EXPECT_EQ(refusal, c.refusal) << c.key_id.size() << " " << c.key.size();
    }
}

}  // namespace
