/*
 * Keeps a table of listeners, filled and emptied by page commands, and sends each emitted event
 * through the channels of those whose name is equal. The handlers capture the hub's address, so
 * the hub must stay in place and outlive their use through the registry.
 */
#include "app/events.hpp"

#include "bridge/args.hpp"

namespace tavrin::app {

void event_hub::register_commands(bridge::registry& commands) {
    commands.add("plugin:event|listen", [this](bridge::call c) {
        auto event = bridge::string_arg(c, "event");
        if (!event) return c.respond(event.take_error());
        auto channel = bridge::channel_arg(c, "handler");
        if (!channel) return c.respond(channel.take_error());
        // Each listener holds its channel until the page lets go of it or goes away.
        if (listeners_.size() >= max_listeners)
            return c.respond(fail("too many event listeners (" + std::to_string(max_listeners) + ")"));
        // Ids are not reused, even after release_page, so a late unlisten from an earlier page
        // cannot remove a newer listener.
        const auto id = next_id_++;
        listeners_.emplace(id, listener{*event, *channel, c.emit});
        c.respond(bridge::json(id));
    });
    commands.add("plugin:event|unlisten", [this](bridge::call c) {
        auto id = bridge::uint_arg(c, "eventId");
        if (!id) return c.respond(id.take_error());
        // An id that is not in the table erases nothing and is still answered with null.
        listeners_.erase(*id);
        c.respond(bridge::json(nullptr));
    });
    const auto emit_command = [this](bridge::call c) {
        auto event = bridge::string_arg(c, "event");
        if (!event) return c.respond(event.take_error());
        emit(*event, c.args.value("payload", bridge::json(nullptr)));
        c.respond(bridge::json(nullptr));
    };
    commands.add("plugin:event|emit", emit_command);
    commands.add("plugin:event|emit_to", emit_command);
}

// The map is ordered by id, so listeners hear an event in the order they registered. A sender must
// not remove its own listener during this loop, as that would invalidate the iterator.
void event_hub::emit(const std::string& event, const bridge::json& payload) {
    for (const auto& [id, l] : listeners_)
        if (l.event == event) l.emit(l.channel, {{"event", event}, {"id", id}, {"payload", payload}});
}

}  // namespace tavrin::app
