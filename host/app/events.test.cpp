/*
 * Drives the event hub through its registered commands, as a page would, and records what the
 * listeners hear. The tests cover the listener limit and the clearing of listeners when a page
 * goes away.
 */
#include "app/events.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::app {
namespace {

using bridge::json;

// The registered handlers point at this object's hub, so a page must not be copied or moved once
// built.
struct page {
    bridge::registry commands;
    event_hub hub;
    std::vector<json> heard;
    page() { hub.register_commands(commands); }

    // The answer is written through a reference to a local, so this works only for handlers that
    // respond before run returns; one that stays silent leaves "no answer". The command must be
    // registered, since the lookup is not checked for null.
    result<json> call(const std::string& command, json args) {
        result<json> answer = fail("no answer");
        commands.find(command)->run({command, std::move(args), {"main", "tavrin://localhost/", "tavrin://localhost"},
                                     [&](result<json> r) { answer = std::move(r); },
                                     [this](std::uint64_t, json message) { heard.push_back(std::move(message)); }});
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
    // Ids start at 1, so the call above dropped the first listener: 1024 became 1023, and this one
    // fills the place again.
    EXPECT_TRUE(p.listen("e").ok());
}

TEST(EventHub, ReleasedPageHearsNothingMore) {
    page p;
    ASSERT_TRUE(p.listen("drag-drop").ok());
    p.hub.emit("drag-drop", {{"paths", json::array()}});
    ASSERT_EQ(p.heard.size(), 1u);

    p.hub.release_page();
    EXPECT_EQ(p.hub.listener_count(), 0u);
    p.hub.emit("drag-drop", {{"paths", json::array()}});
    EXPECT_EQ(p.heard.size(), 1u);

    // The next page listens afresh.
    ASSERT_TRUE(p.listen("drag-drop").ok());
    p.hub.emit("drag-drop", {{"paths", json::array()}});
    EXPECT_EQ(p.heard.size(), 2u);
}

}  // namespace
}  // namespace tavrin::app
