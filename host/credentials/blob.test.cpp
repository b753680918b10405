/*
 * Pins the byte layout of the blob, then checks that decoding undoes encoding and refuses
 * malformed input.
 */
#include "credentials/blob.hpp"

#include <gtest/gtest.h>

namespace tavrin::credentials {
namespace {

using bytes = std::vector<std::uint8_t>;

TEST(Blob, IsTheKeyInUtf16LittleEndianWithoutTerminator) {
    EXPECT_EQ(encode_blob(""), bytes{});
    EXPECT_EQ(encode_blob("clé"), (bytes{'c', 0, 'l', 0, 0xE9, 0}));
    // U+20AC is one unit, stored low byte first as AC 20. U+1D11E needs the pair D834 DD1E, so
    // four bytes.
    EXPECT_EQ(encode_blob("€𝄞"), (bytes{0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD}));
    for (const char* key : {"", "clé définitive ✓", "€𝄞"}) EXPECT_EQ(decode_blob(encode_blob(key)).value(), key);
}

TEST(Blob, RefusesOddLengthsAndUnpairedSurrogates) {
    // Two odd lengths, a high surrogate alone, and a low one with no high one before it.
    for (const bytes& bad : {bytes{'a'}, bytes{'a', 0, 'b'}, bytes{0x34, 0xD8}, bytes{0x1E, 0xDD, 'a', 0}}) {
        const auto decoded = decode_blob(bad);
        ASSERT_FALSE(decoded.ok()) << bad.size();
        EXPECT_EQ(decoded.message(), "Data is not UTF-8 encoded");
    }
}

}  // namespace
}  // namespace tavrin::credentials
