/*
 * Checks the data URL decoder with tables of accepted and refused texts, then at its exact size
 * limit. Each row's URL is printed on failure, so a broken case can be told from its neighbours.
 */
#include "http/data_url.hpp"

#include <gtest/gtest.h>

namespace tavrin::http {
namespace {

TEST(DataUrl, Decodes) {
    const struct {
        const char* url;
        const char* mime;
        // A string with its own length, since one row expects a NUL as its first byte.
        std::string bytes;
    } cases[] = {
        {"data:,Hello%2C%20World", "text/plain;charset=US-ASCII", "Hello, World"},
        {"data:text/html,<b>x</b>#frag", "text/html", "<b>x</b>"},
        {"data:;charset=utf-8,%C3%A9", "text/plain;charset=utf-8", "\xC3\xA9"},
        {"data:text/plain;base64,SGVsbG8=", "text/plain", "Hello"},
        {"DATA:application/octet-stream;BASE64,AAEC", "application/octet-stream", std::string("\0\1\2", 3)},
        {"data:;base64,SGV sbG8", "text/plain;charset=US-ASCII", "Hello"},  // spaces, no padding
        {"data:,100%", "text/plain;charset=US-ASCII", "100%"},               // a lone % stays
    };
    for (const auto& c : cases) {
        auto decoded = decode_data_url(c.url);
        // Stops the test here, before a failed result is dereferenced below.
        ASSERT_TRUE(decoded.ok()) << c.url << ": " << decoded.message();
        EXPECT_EQ(decoded->mime, c.mime) << c.url;
        EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), c.bytes) << c.url;
    }
}

// The first two rows fail while the URL is split, for a missing comma and a wrong scheme; the
// other two get as far as the Base64 step.
TEST(DataUrl, Refuses) {
    const struct {
        const char* url;
        const char* error;
    } cases[] = {
        {"data:text/plain", "failed to process data url"},
        {"http:,x", "failed to process data url"},
        {"data:;base64,SGVsbG8*", "failed to decode data url into bytes"},
        {"data:;base64,SGVsb", "failed to decode data url into bytes"},  // a lone sixth bit group
    };
    for (const auto& c : cases) {
        auto decoded = decode_data_url(c.url);
        ASSERT_FALSE(decoded.ok()) << c.url;
        EXPECT_EQ(decoded.message(), c.error) << c.url;
    }
}

TEST(DataUrl, SizeIsBounded) {
    const std::string head = "data:;base64,";
    // The head is 13 characters, so 16777203 remain: three more than a multiple of four, which
    // also exercises the missing padding, and 12582902 bytes come out.
    std::string url = head + std::string(max_data_url_size - head.size(), 'A');
    auto largest = decode_data_url(url);
    ASSERT_TRUE(largest.ok()) << largest.message();
    EXPECT_EQ(largest->bytes.size(), (max_data_url_size - head.size()) * 3 / 4);

    // The payload is now a whole number of groups and valid Base64, so length alone can cause the
    // refusal.
    url.push_back('A');
    auto refused = decode_data_url(url);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "failed to process data url: longer than 16777216 bytes");
}

}  // namespace
}  // namespace tavrin::http
