/*
 * Checks both stages of reading a lane: frame_reader collects bytes and gives back whole payloads,
 * and parse_frame turns one payload into a typed value chosen by its first character. Input is
 * built with encode_frame and encode_id, the latter also standing in as a bare length prefix. A
 * bad length ends the reader's use for good, while a bad payload is a failed parse.
 */
#include "lane/frames.hpp"

#include <gtest/gtest.h>

namespace tavrin::lane {
namespace {

TEST(LaneFrames, ReaderCutsTheStreamWhereverItArrivesCut) {
    const std::string stream = encode_frame('d', "") + encode_frame('q', encode_id(7) + "http://tavrin.localhost/") +
                               encode_frame('w', "https://www.tavrin.fr/");
    // Pieces of 1 and 3 bytes split length prefixes as well as bodies; the last size delivers
    // three frames in one feed, so next must be called until it is empty.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
        frame_reader reader;
        std::vector<std::string> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(reader.feed(std::string_view(stream).substr(at, piece)).ok());
            while (auto payload = reader.next()) frames.push_back(*payload);
        }
        EXPECT_EQ(frames, (std::vector<std::string>{"d", "q" + encode_id(7) + "http://tavrin.localhost/", "whttps://www.tavrin.fr/"}))
            << "pieces of " << piece;
    }
}

TEST(LaneFrames, ReaderStopsAtALengthOutOfBounds) {
    // With a bound of 64, these are the nearest lengths outside 1 to 64.
    for (const std::string& length : {encode_id(0), encode_id(65)}) {
        frame_reader reader(64);
        EXPECT_FALSE(reader.feed(length + "d").ok());
        EXPECT_TRUE(reader.broken());
        EXPECT_FALSE(reader.next());
        EXPECT_FALSE(reader.feed(encode_frame('d', "")).ok());
    }
    // A bad length behind a good frame is found when the reader comes to it.
    frame_reader reader(64);
    ASSERT_TRUE(reader.feed(encode_frame('d', "") + encode_id(1000)).ok());
    EXPECT_EQ(reader.next(), "d");
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.broken());
}

TEST(LaneFrames, ParsesEachKindAndRefusesTheRest) {
    const auto message = parse_frame("m1http://tavrin.localhost/feed\n{\"doc\":1}\nmore");
    ASSERT_TRUE(message.ok());
    const auto& m = std::get<web_message>(*message);
    EXPECT_TRUE(m.top_frame);
    EXPECT_EQ(m.source, "http://tavrin.localhost/feed");
    // Only the first line break ends the source; later ones belong to the text.
    EXPECT_EQ(m.text, "{\"doc\":1}\nmore");
    EXPECT_FALSE(std::get<web_message>(*parse_frame("m0a\n")).top_frame);

    const auto request = parse_frame("q" + encode_id(0x01020304) + "http://tavrin.localhost/x");
    ASSERT_TRUE(request.ok());
    EXPECT_EQ(std::get<resource_request>(*request).id, 0x01020304u);
    EXPECT_EQ(std::get<resource_request>(*request).uri, "http://tavrin.localhost/x");
    EXPECT_EQ(std::get<navigation>(*parse_frame("n" + encode_id(2) + "about:blank")).uri, "about:blank");
    EXPECT_TRUE(std::holds_alternative<new_document>(*parse_frame("d")));
    EXPECT_EQ(std::get<new_window>(*parse_frame("whttps://a/")).uri, "https://a/");
    EXPECT_EQ(std::get<shown_address>(*parse_frame("shttp://tavrin.localhost/")).uri, "http://tavrin.localhost/");

    // Among these: a flag other than 0 or 1, an empty source, an id of three bytes, an id without
    // an address, and a body on a kind that takes none.
    const std::string refused[] = {"", "x", "m", "m2a\nb", "m1\nb", "m1nolinebreak", "q123", "q" + encode_id(1), "dx", "w", "s"};
    for (const auto& payload : refused) EXPECT_FALSE(parse_frame(payload).ok()) << payload;
}

}  // namespace
}  // namespace tavrin::lane
