/*
 * Checks the encoder and decoder against fixed pairs covering each possible length of the last
 * group, then checks that malformed text gives no value.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, RoundTripsTheRfcVectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(tavrin::base64::encode(bytes(plain)), encoded);
        EXPECT_EQ(tavrin::base64::decode(encoded), bytes(plain));
    }
}

TEST(Base64, RefusesMalformedText) {
    // In turn: a length that is not a multiple of four, too much padding, a character outside the
    // alphabet, padding at the front, and padding before the last group.
    for (std::string_view bad : {"Zg=", "Z===", "Zm9v!A==", "=Zm9", "Zg==Zg=="})
        EXPECT_FALSE(tavrin::base64::decode(bad).has_value()) << bad;
}

}  // namespace
