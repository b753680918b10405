#include "bridge/dispatch.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::bridge::json;
using tavrin::bridge::page_reply;

std::string text_of(const page_reply& reply) { return {reply.body.begin(), reply.body.end()}; }

TEST(PageReply, AWholeByteAnswerGoesRawAndBytesInsideJsonAsBase64) {
    const auto raw = tavrin::bridge::reply_for(json::binary({0, 1, 255}));
    EXPECT_EQ(raw.kind, page_reply::form::bytes);
    EXPECT_EQ(raw.body, (std::vector<std::uint8_t>{0, 1, 255}));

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

}  // namespace
