/*
 * Drives the event hub through its command table, as a page would, and records what its listeners
 * receive. The page fixture answers calls synchronously and stores each delivered message both
 * parsed and as sent, so the tests can check the JSON and whether its body is shared. The tests
 * cover the listener limit, releasing a page, single serialisation, and the size limits at their
 * edges.
 */
#include "app/events.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::app {
namespace {

using bridge::json;

struct page {
    event_hub hub;
    // Declared after hub because its rows are built from hub and point back to it. For the same
    // reason a page must stay where it was constructed.
    bridge::registry commands = bridge::registry::make(hub.command_rows()).value();
    std::vector<bridge::channel_message> messages;
    std::vector<json> heard;

    result<json> call(const std::string& command, json args) {
        // Remains the result if the handler returns without responding, so a forgotten answer
        // shows up as a failure.
        result<json> answer = fail("no answer");
        commands.find(command)->run({command, std::move(args), {"main", "tavrin://localhost/", "tavrin://localhost"},
                                     [&](result<json> r) { answer = std::move(r); },
                                     [this](std::uint64_t, bridge::channel_message message) {
                                         // Parsing on delivery also proves that head, body and
                                         // tail join into valid JSON, since parse() throws
                                         // otherwise.
                                         heard.push_back(json::parse(message.text()));
                                         messages.push_back(std::move(message));
                                     }});
        return answer;
    }
    result<json> listen(const std::string& event) {
        return call("plugin:event|listen", {{"event", event}, {"handler", {{"$channel", 7u}}}});
    }
};

TEST(EventHub, ListenersAreBounded) {
    page p;
    for (std::size_t i = 0; i < max_listeners; ++i) ASSERT_TRUE(p.listen("e").ok()) << i;
    auto refused = p.listen("e");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "too many event listeners (1024)");

    // One let go makes room for one more.
    ASSERT_TRUE(p.call("plugin:event|unlisten", {{"event", "e"}, {"eventId", 1}}).ok());
    // The new listener gets id 1025 rather than the freed 1; only the count matters for the limit.
    EXPECT_TRUE(p.listen("e").ok());
}

TEST(EventHub, ReleasedPageHearsNothingMore) {
    page p;
    ASSERT_TRUE(p.listen("drag-drop").ok());
    ASSERT_TRUE(p.hub.emit("drag-drop", {{"paths", json::array()}}).ok());
    ASSERT_EQ(p.heard.size(), 1u);

    p.hub.release_page();
    EXPECT_EQ(p.hub.listener_count(), 0u);
    // An emit that nobody hears still succeeds.
    ASSERT_TRUE(p.hub.emit("drag-drop", {{"paths", json::array()}}).ok());
    EXPECT_EQ(p.heard.size(), 1u);

    // The next page listens afresh.
    ASSERT_TRUE(p.listen("drag-drop").ok());
    ASSERT_TRUE(p.hub.emit("drag-drop", {{"paths", json::array()}}).ok());
    EXPECT_EQ(p.heard.size(), 2u);
}

TEST(EventHub, PayloadIsSerialisedOnceForAllListenersWithBytesInPageForm) {
    page p;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.listen("e").ok());
    ASSERT_TRUE(p.listen("other").ok());
    const auto answer = p.call("plugin:event|emit", {{"event", "e"}, {"payload", {{"blob", json::binary({1, 2, 3})}, {"n", 1}}}});
    ASSERT_TRUE(answer.ok()) << answer.message();

    ASSERT_EQ(p.heard.size(), 3u);
    for (std::size_t i = 0; i < p.heard.size(); ++i) {
        // Ids start at 1 and the map is walked in id order, so message i belongs to listener i +
        // 1. The "other" listener has id 4 and hears nothing. Bytes 1, 2, 3 are AQID in base64.
        EXPECT_EQ(p.heard[i], (json{{"event", "e"}, {"id", i + 1}, {"payload", {{"blob", {{"$bytes", "AQID"}}}, {"n", 1}}}}));
        EXPECT_TRUE(p.messages[i].shares_body_with(p.messages[0])) << i;
    }
}

TEST(EventHub, OversizedPayloadsAndNamesAreRefusedAndSendNothing) {
    page p;
    ASSERT_TRUE(p.listen("e").ok());
    // The string gains two quotes: 1048576 + 2 = 1048578. The binary value becomes 349526 groups
    // of 4 base64 characters, 1398104, plus 13 for the {"$bytes":""} around them, 1398117.
    const struct {
        json args;
        const char* refusal;
    } cases[] = {
        {{{"event", "e"}, {"payload", std::string(max_event_payload_bytes, 'x')}},
         "event payload too large (1048578 bytes, at most 1048576)"},
        {{{"event", "e"}, {"payload", json::binary(std::vector<std::uint8_t>(max_event_payload_bytes, 0))}},
         "event payload too large (1398117 bytes, at most 1048576)"},
        {{{"event", std::string(max_event_name_bytes + 1, 'e')}, {"payload", 1}},
         "invalid args `event` for command `plugin:event|emit`: an event name has at most 1024 bytes"},
    };
    for (const auto& c : cases) {
        const auto answer = p.call("plugin:event|emit", c.args);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.message(), c.refusal);
    }
    EXPECT_TRUE(p.heard.empty());
    // Just within the bound still goes out.
    ASSERT_TRUE(p.call("plugin:event|emit", {{"event", "e"}, {"payload", std::string(max_event_payload_bytes - 2, 'x')}}).ok());
    EXPECT_EQ(p.heard.size(), 1u);
}

}  // namespace
}  // namespace tavrin::app
