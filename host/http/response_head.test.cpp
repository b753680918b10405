/*
 * Feeds head_reader raw header lines, endings included, and checks the head that stands when a
 * blank line closes the block. read_block returns a copy, so an earlier block can still be
 * examined after the same reader has gone on to the next one.
 */
#include "http/response_head.hpp"

#include <gtest/gtest.h>

namespace tavrin::http {
namespace {

// Feeds lines until a block closes; answers that block.
response_head read_block(head_reader& reader, std::initializer_list<std::string_view> lines) {
    for (const auto line : lines)
        if (reader.feed(line)) return reader.head();
    ADD_FAILURE() << "no block closed";
    return {};
}

TEST(ResponseHead, ReadsBlocks) {
    head_reader reader;
    auto interim = read_block(reader, {"HTTP/1.1 100 Continue\r\n", "\r\n"});
    EXPECT_EQ(interim.status, 100);
    // One reader takes both blocks, as on a real connection. The indented line continues X-Folded,
    // so "a" and "  b" become "a b"; the single byte E9 becomes the two UTF-8 bytes C3 A9.
    auto head = read_block(reader, {"HTTP/1.1 200 Fine Thanks\r\n", "Content-Type: text/plain\r\n",
                                    "X-Folded: a\r\n", "  b\r\n", "X-Latin: caf\xE9\r\n", "\r\n"});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.status_text, "Fine Thanks");
    const header_list expected{{"content-type", "text/plain"}, {"x-folded", "a b"}, {"x-latin", "caf\xC3\xA9"}};
    EXPECT_EQ(head.headers, expected);  // the interim block's headers are gone
    ASSERT_NE(reader.find("x-folded"), nullptr);
}

TEST(ResponseHead, StandardPhraseWhenTheStatusLineHasNone) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {{"HTTP/2 200 \r\n", "OK"}, {"HTTP/2 404\r\n", "Not Found"}, {"HTTP/1.1 204\r\n", "No Content"},
                 {"HTTP/2 299\r\n", ""}};
    for (const auto& c : cases) {
        head_reader reader;
        EXPECT_EQ(read_block(reader, {c.line, "\r\n"}).status_text, c.text) << c.line;
    }
}

}  // namespace
}  // namespace tavrin::http
