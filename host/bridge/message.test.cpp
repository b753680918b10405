/*
 * The tests build messages as text and compare whole error texts, so a change of wording in the
 * parser shows up here. They cover the envelope's fields, the nesting limit on both sides, and
 * attached bytes that are placed or refused.
 */
#include "bridge/message.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::bridge::json;
using tavrin::bridge::parse_message;

// Wraps a 0 in the given number of containers: deep(2, false) is [[0]], deep(1, true) is {"k":0}.
std::string deep(std::size_t levels, bool objects) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += objects ? R"({"k":)" : "[";
    text += "0";
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
}

std::string message_with(const std::string& payload) {
    return R"({"id":1,"cmd":"plugin:event|emit","args":{"event":"e","payload":)" + payload + "}}";
}

// The payload's 60 levels plus the envelope object and args make 62, which is within the limit of
// 64.
TEST(BridgeMessage, ReadsTheEnvelope) {
    const auto parsed = parse_message(message_with(deep(60, true)));
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    EXPECT_EQ(parsed->command, "plugin:event|emit");
    EXPECT_EQ(parsed->args["event"], "e");
}

TEST(BridgeMessage, RefusesWhatIsNotAnEnvelope) {
    // Each message breaks one rule, so the expected text does not depend on which check comes
    // first. On depth, 63 arrays and the two outer levels make 65, just one too many; the
    // 100000-level cases cover both container kinds, and one has no envelope at all.
    const struct {
        std::string message;
        const char* error;
    } cases[] = {
        {"{", "invalid bridge message: not valid JSON"},
        {"[1]", "invalid bridge message: not a JSON object"},
        {R"({"id":1,"cmd":"c","args":{},"x":0})", "invalid bridge message: unknown field `x`"},
        {R"({"id":1,"cmd":"c"})", "invalid bridge message: missing field `args`"},
        {R"({"id":"1","cmd":"c","args":{}})", "invalid bridge message: `id` must be a number"},
        {R"({"id":1,"cmd":2,"args":{}})", "invalid bridge message: `cmd` must be a string"},
        {R"({"id":1,"cmd":"c","args":[]})", "invalid bridge message: `args` must be an object"},
        // Event payloads and fetch descriptions nest inside args: two levels are the envelope's.
        {message_with(deep(63, false)), "invalid bridge message: nested deeper than 64 levels"},
        {message_with(deep(100000, false)), "invalid bridge message: nested deeper than 64 levels"},
        {message_with(deep(100000, true)), "invalid bridge message: nested deeper than 64 levels"},
        {deep(100000, false), "invalid bridge message: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_message(c.message);
        // Only the start of the message is printed, since the deepest ones run to hundreds of
        // thousands of characters.
        ASSERT_FALSE(parsed.ok()) << c.message.substr(0, 80);
        EXPECT_EQ(parsed.message(), c.error) << c.message.substr(0, 80);
    }
}

// The references appear in the opposite order to the arrays, which shows that the number decides
// and not the position: 1 picks {3, 4, 5} and 0 picks {1, 2}.
TEST(BridgeMessage, PutsAttachedBytesWhereTheyAreNamed) {
    const auto parsed = parse_message(
        message_with(R"({"body":{"$attached":1},"parts":[{"$attached":0}]})"),
        {{1, 2}, {3, 4, 5}});
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    const json& payload = parsed->args["payload"];
    ASSERT_TRUE(payload["body"].is_binary());
    using bytes = std::vector<std::uint8_t>;
    // The library's binary type is a vector with an optional subtype; the cast compares the bytes
    // alone.
    EXPECT_EQ(static_cast<const bytes&>(payload["body"].get_binary()), (bytes{3, 4, 5}));
    EXPECT_EQ(static_cast<const bytes&>(payload["parts"][0].get_binary()), (bytes{1, 2}));
}

// With two arrays attached, 2 is the first number past the end, -1 and "0" are not unsigned
// numbers, and the last payload names a valid array twice.
TEST(BridgeMessage, RefusesAttachedBytesThatAreNotThere) {
    for (const char* payload : {R"({"$attached":2})", R"({"$attached":-1})", R"({"$attached":"0"})", R"([{"$attached":0},{"$attached":0}])"}) {
        const auto parsed = parse_message(message_with(payload), {{1}, {2}});
        ASSERT_FALSE(parsed.ok()) << payload;
        // rfind from position 0 tests for a prefix; the rest of the text is the offending
        // reference and differs from case to case.
        EXPECT_EQ(parsed.message().rfind("invalid bridge message: no attached bytes numbered ", 0), 0u) << parsed.message();
    }
}

}  // namespace
