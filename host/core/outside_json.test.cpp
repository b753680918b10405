/*
 * Feeds the parser texts on both sides of the depth limit and checks the exact error, then checks
 * that an accepted value comes through whole.
 */
#include "core/outside_json.hpp"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Objects need a key before each inner value, so nested(2, '{', "1", '}') gives {"k":{"k":1}}.
// Passing a space as `close` leaves the text unfinished.
std::string nested(std::size_t levels, char open, std::string_view inner, char close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    text += inner;
    text += std::string(levels, close);
    return text;
}

TEST(OutsideJson, RefusesValuesNestedDeeperThanTheLimit) {
    // The inner value counts as a level when it is a container: 63 arrays around {} make 64 and
    // pass, 64 objects around [] make 65 and fail. When a text is both too deep and unfinished,
    // the depth is what gets reported.
    const struct {
        std::string text;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {nested(64, '[', "1", ']'), nullptr},
        {nested(64, '{', "1", '}'), nullptr},
        {nested(63, '[', "{}", ']'), nullptr},
        {nested(65, '[', "1", ']'), "nested deeper than 64 levels"},
        {nested(64, '{', "[]", '}'), "nested deeper than 64 levels"},
        {nested(100000, '[', "", ']'), "nested deeper than 64 levels"},
        {nested(100000, '{', "null", '}'), "nested deeper than 64 levels"},
        {R"({"a": 1, "b": [)" + nested(100000, '[', "", ']') + "]}", "nested deeper than 64 levels"},
        {nested(100000, '[', "", ' '), "nested deeper than 64 levels"},  // deep and unfinished
        {"{\"a\":", "not valid JSON"},
        {"[1] x", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto value = parse_outside_json(c.text);
        if (!c.error) {
            EXPECT_TRUE(value.ok()) << c.text;
            continue;
        }
        // The message shows the first 80 characters, as some of these texts run to hundreds of
        // thousands.
        ASSERT_FALSE(value.ok()) << c.text.substr(0, 80);
        EXPECT_EQ(value.message(), c.error) << c.text.substr(0, 80);
    }
}

TEST(OutsideJson, KeepsEveryPartOfAValueWithinTheLimit) {
    const auto value = parse_outside_json(R"({"id": 1, "args": {"list": [1, "two", {"three": null}], "on": true}})");
    ASSERT_TRUE(value.ok()) << value.message();
    // Keys come out in alphabetical order, because nlohmann::json keeps objects sorted by default:
    // "args" precedes "id" although it was read second.
    EXPECT_EQ(value->dump(), R"({"args":{"list":[1,"two",{"three":null}],"on":true},"id":1})");
}

}  // namespace
}  // namespace tavrin
