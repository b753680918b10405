/*
 * Feeds whole message texts to the parser and checks which of the three results comes back and
 * what it holds. Valid texts are built around one shared token, while texts with a bad token or
 * none are written out in full. The attached arrays are also passed on to the call parser, to show
 * that the two stages fit together. The last test fixes the exact form of the lines that go back
 * to the page.
 */
#include "bridge/page_envelope.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace tavrin::bridge {
namespace {

const std::string token = "0123456789abcdef0123456789abcdef";

// `fields` is pasted in as raw JSON members after a comma, so it must not be empty, and it may be
// malformed on purpose.
std::string envelope_text(const std::string& fields) { return "{\"doc\":\"" + token + "\"," + fields + "}"; }

TEST(PageEnvelope, ReadsTheCallItsNumberAndItsArrays) {
    // "AQID" is the sextets 0, 16, 8 and 3, which regroup into the bytes 1, 2 and 3. The empty
    // string is a valid array of no bytes and keeps its place in the list.
    const auto parsed = parse_page_envelope(envelope_text(R"("seq":7,"call":"{\"id\":1}","attached":["AQID",""])"));
    const auto* envelope = std::get_if<page_envelope>(&parsed);
    // Stops the test here, as the lines below dereference the pointer.
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->doc, token);
    EXPECT_EQ(envelope->seq, 7u);
    EXPECT_EQ(envelope->call, R"({"id":1})");
    ASSERT_EQ(envelope->attached.size(), 2u);
    EXPECT_EQ(envelope->attached[0], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(envelope->attached[1].empty());

    // The arrays then stand behind the call's references, as on Linux.
    auto message = parse_message(R"({"id":1,"cmd":"c","args":{"b":{"$attached":0}}})", std::move(envelope->attached));
    ASSERT_TRUE(message) << message.message();
}

TEST(PageEnvelope, RefusesWhatItCannotRead) {
    // One array more than the limit of 16. They are all empty, so the count is what refuses them
    // and not the total of bytes.
    const std::string seventeen = R"(["","","","","","","","","","","","","","","","",""])";
    struct refusal_case {
        std::string text;
        std::string reason;
        bool answered;  // the token and the number could be read
    };
    // The expected reasons also fix the order of the checks. A text with no token and an unknown
    // field is refused for the token, and an unknown field is refused before the number is read,
    // so that case is not answered although its "seq" is valid.
    const refusal_case cases[] = {
        {"not json", "invalid bridge message: not valid JSON", false},
        {"[1]", "invalid bridge message: not an object", false},
        {R"({"doc":"0123","seq":1,"call":"{}"})", "invalid bridge message: no document token", false},
        {R"({"doc":"0123456789ABCDEF0123456789ABCDEF","seq":1,"call":"{}"})", "invalid bridge message: no document token", false},
        {envelope_text(R"("seq":-1,"call":"{}")"), "invalid bridge message: no call number", false},
        {envelope_text(R"("seq":"1","call":"{}")"), "invalid bridge message: no call number", false},
        {envelope_text(R"("seq":1)"), "invalid bridge message: no call", true},
        {envelope_text(R"("seq":1,"call":{})"), "invalid bridge message: no call", true},
        {envelope_text(R"("seq":1,"call":"{}","from":"x")"), "invalid bridge message: unknown field from", false},
        {R"({"seq":1,"call":"{}","from":"x"})", "invalid bridge message: no document token", false},
        {envelope_text(R"("drop":{"x":1})"), "invalid bridge message: a drop without its position", false},
        {envelope_text(R"("drop":{"x":1,"y":"2"})"), "invalid bridge message: a drop without its position", false},
        {envelope_text(R"("drop":{"x":1,"y":1e300})"), "invalid bridge message: a drop without its position", false},
        {envelope_text(R"("drop":{"x":1,"y":2},"paths":["C:/x"])"), "invalid bridge message: unknown field paths", false},
        {envelope_text(R"("seq":1,"call":"{}","attached":"AQID")"), "invalid bridge message: attached bytes are not a list", true},
        {envelope_text(R"("seq":1,"call":"{}","attached":["AQI"])"), "invalid bridge message: attached bytes are not Base64 text", true},
        {envelope_text(R"("seq":1,"call":"{}","attached":[[1]])"), "invalid bridge message: attached bytes are not Base64 text", true},
        {envelope_text(R"("seq":1,"call":"{}","attached":)" + seventeen), "invalid bridge message: more than 16 attached byte arrays", true},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_page_envelope(c.text);
        const auto* refusal = std::get_if<envelope_refusal>(&parsed);
        ASSERT_NE(refusal, nullptr) << c.text;
        EXPECT_EQ(refusal->reason, c.reason) << c.text;
        // Both parts are needed to answer. With "seq":-1 the refusal still holds the token, yet
        // counts as not answered.
        EXPECT_EQ(refusal->seq.has_value() && refusal->doc.has_value(), c.answered) << c.text;
    }
}

// The fraction is cut toward zero, and negative positions are accepted.
TEST(PageEnvelope, ReadsADropsPositionAndNothingElse) {
    const auto parsed = parse_page_envelope(envelope_text(R"("drop":{"x":12.7,"y":-3})"));
    const auto* drop = std::get_if<page_drop>(&parsed);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->doc, token);
    EXPECT_EQ(drop->x, 12);
    EXPECT_EQ(drop->y, -3);
}

// Spaces alone are not valid JSON, so a parser that ran first would give a different reason.
// Getting "too long" shows that the length was checked before it.
TEST(PageEnvelope, RefusesATextLongerThanTheBoundBeforeReadingIt) {
    const std::string too_long(max_envelope_units + 1, ' ');
    const auto parsed = parse_page_envelope(too_long);
    ASSERT_TRUE(std::holds_alternative<envelope_refusal>(parsed));
    EXPECT_EQ(std::get<envelope_refusal>(parsed).reason, "invalid bridge message: too long");
}

// The digit after the call number is the kind: 1 for JSON and 0 for a failure. Channel lines have
// no such digit.
TEST(PageEnvelope, AnswerAndChannelLinesCarryTheDocumentToken) {
    EXPECT_EQ(answer_line(token, 12, answer_kind::json, R"({"a":1})"), token + R"( a 12 1 {"a":1})");
    EXPECT_EQ(answer_line(token, 3, answer_kind::failure, "refused"), token + " a 3 0 refused");
    EXPECT_EQ(channel_line(token, 5, "[1]"), token + " c 5 [1]");
}

}  // namespace
}  // namespace tavrin::bridge
