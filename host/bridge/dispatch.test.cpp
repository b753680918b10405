/*
 * Exercises both ends of a call: how a command's JSON answer becomes a reply body, and how a
 * message is refused before its handler runs. The dispatch test supplies a lookup callback that
 * returns the same entry for whatever name it is asked, and a second callback that stores the
 * answer for the checks that follow.
 */
#include "bridge/dispatch.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tavrin::bridge::json;
using tavrin::bridge::page_reply;

std::string text_of(const page_reply& reply) { return {reply.body.begin(), reply.body.end()}; }

TEST(PageReply, AWholeByteAnswerGoesRawAndBytesInsideJsonAsBase64) {
    const auto raw = tavrin::bridge::reply_for(json::binary({0, 1, 255}));
    EXPECT_EQ(raw.kind, page_reply::form::bytes);
    EXPECT_EQ(raw.body, (std::vector<std::uint8_t>{0, 1, 255}));

    // Bytes inside a larger value stay in JSON text as an object keyed "$bytes". The single byte
    // 255 gives the sextets 63 and 48, hence "/w==".
    const std::pair<json, std::string> cases[] = {
        {json{{"chunk", json::binary({255})}}, R"({"chunk":{"$bytes":"/w=="}})"},
        {json::array({json::binary({}), 7}), R"([{"$bytes":""},7])"},
        {json("caf\xc3\xa9"), "\"caf\xc3\xa9\""},
        {json(nullptr), "null"},
    };
    for (const auto& [answer, expected] : cases) {
        const auto reply = tavrin::bridge::reply_for(answer);
        EXPECT_EQ(reply.kind, page_reply::form::json);
        EXPECT_EQ(text_of(reply), expected);
    }
}

// A payload nested 100 000 levels deep is refused before any command copies or writes it.
TEST(Dispatch, RefusesDeeplyNestedArgumentsBeforeTheCommandRuns) {
    // The brackets balance, so the text is valid JSON and depth is the one thing left to refuse.
    std::string payload = std::string(100000, '[') + std::string(100000, ']');
    const std::string message = R"({"id":1,"cmd":"plugin:event|emit","args":{"event":"e","payload":)" + payload + "}}";
    bool ran = false;
    const tavrin::bridge::entry emit = tavrin::bridge::admitted("plugin:event|emit", "main", [&](tavrin::bridge::call c) {
        ran = true;
        const json copy = c.args;  // as the event hub does, then writes it
        c.respond(json(copy.dump().size()));
    });
    // Stays empty until the callback runs, so a call that was never answered fails apart from one
    // answered wrongly.
    std::optional<tavrin::result<page_reply>> answer;
    tavrin::bridge::dispatch(
        message, {}, {}, [&](std::string_view, const tavrin::bridge::caller&) -> tavrin::result<const tavrin::bridge::entry*> { return &emit; },
        [&](tavrin::result<page_reply> r) { answer = std::move(r); }, {});
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->ok());
    EXPECT_EQ(answer->message(), "invalid bridge message: nested deeper than 64 levels");
    EXPECT_FALSE(ran);
}

}  // namespace
