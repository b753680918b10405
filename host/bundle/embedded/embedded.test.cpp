/*
 * Decompresses each asset of the bundle linked into the test program, then spot-checks the entry
 * document and the script digests.
 */
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/bundle.hpp"

namespace tavrin::bundle {
namespace {

std::string decompressed(const asset& a) {
    std::string out(a.size, '\0');
    // Brotli takes the buffer's capacity here and writes back the produced length, so a longer
    // stream fails the status check and a shorter one the size check.
    std::size_t size = out.size();
    const auto status = BrotliDecoderDecompress(a.compressed.size(), a.compressed.data(), &size,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_EQ(status, BROTLI_DECODER_RESULT_SUCCESS) << a.key;
    EXPECT_EQ(size, a.size) << a.key;
    return out;
}

// The program's own copy of the client, as the linker placed it: every file whole.
TEST(EmbeddedBundle, HoldsTheClientWithEveryFileWhole) {
    const bundle& b = embedded();
    // Without this, an empty bundle would pass the loop unchecked.
    ASSERT_FALSE(b.assets().empty());
    for (const asset& a : b.assets()) decompressed(a);

    const asset* start = b.find("/index.html");
    ASSERT_NE(start, nullptr);
    EXPECT_NE(decompressed(*start).find("<div id=\"root\">"), std::string::npos);
    EXPECT_FALSE(b.script_digests().empty());
}

}  // namespace
}  // namespace tavrin::bundle
