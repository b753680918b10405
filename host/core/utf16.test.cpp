/*
 * Checks both conversions against the same pairs of texts, then checks that each refuses malformed
 * input.
 */
#include "core/utf16.hpp"

#include <gtest/gtest.h>

namespace tavrin::utf16 {
namespace {

TEST(Utf16, ConvertsBothWaysAndBack) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"clé", u"clé"},
        {"€ 𝄞 ✓", u"€ 𝄞 ✓"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_utf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, RefusesMalformedInput) {
    // In turn: a sequence cut short, a bad second byte, two overlong forms, a surrogate, a value
    // above 0x10FFFF, an impossible lead byte and a stray continuation byte.
    for (const char* bad : {"\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                  "\xFF", "a\x80"})
        EXPECT_EQ(from_utf8(bad), std::nullopt) << bad;
    for (const std::u16string& bad : {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                                     std::u16string(u"\xD800" u"a"), std::u16string(u"\xDC00\xD800")})
        EXPECT_EQ(to_utf8(bad), std::nullopt) << bad.size();
}

}  // namespace
}  // namespace tavrin::utf16
