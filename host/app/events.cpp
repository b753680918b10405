/*
 * Keeps the page's listeners in a map keyed by id and answers the commands that add, remove and
 * reach them. A listen call passes its name, channel and count checks before an id is spent, so a
 * refused call changes nothing. Emits from the page and from the host go through the same emit(),
 * which serialises the payload once and wraps that text for each matching listener. The map has no
 * lock, so everything here relies on staying on one thread.
 */
#include "app/events.hpp"

#include "bridge/args.hpp"

namespace tavrin::app {
namespace {

// Shared by listening and emitting, so both refuse the same names. The bound counts bytes, not
// characters.
result<std::string> event_name(const bridge::call& c) {
    auto event = bridge::string_arg(c, "event");
    if (event && event->size() > max_event_name_bytes)
        return fail(bridge::invalid_arg(c, "event", "an event name has at most " + std::to_string(max_event_name_bytes) + " bytes"));
    return event;
}

}  // namespace

bridge::command_rows event_hub::command_rows() {
    using bridge::admitted;
    // Serves emit and emit_to alike: delivery goes by event name alone. A call without a payload
    // sends null.
    const auto emit_command = [this](bridge::call c) {
        auto event = event_name(c);
        if (!event) return c.respond(event.take_error());
        const auto payload = c.args.find("payload");
        auto sent = emit(*event, payload == c.args.end() ? bridge::json(nullptr) : std::move(*payload));
        c.respond(sent ? result<bridge::json>(bridge::json(nullptr)) : result<bridge::json>(sent.take_error()));
    };
    return {
        admitted("plugin:event|listen", "main",
                 [this](bridge::call c) {
                     auto event = event_name(c);
                     if (!event) return c.respond(event.take_error());
                     auto channel = bridge::channel_arg(c, "handler");
                     if (!channel) return c.respond(channel.take_error());
                     // Each listener holds its channel until the page lets go of it or goes away.
                     if (listeners_.size() >= max_listeners)
                         return c.respond(fail("too many event listeners (" + std::to_string(max_listeners) + ")"));
                     // Ids are not reused, even after release_page(), so an id kept from an
                     // earlier page can't remove a newer listener.
                     const auto id = next_id_++;
                     listeners_.emplace(id, listener{*event, *channel, c.emit});
                     c.respond(bridge::json(id));
                 }),
        admitted("plugin:event|unlisten", "main",
                 [this](bridge::call c) {
                     auto id = bridge::uint_arg(c, "eventId");
                     if (!id) return c.respond(id.take_error());
                     // An unknown or already removed id erases nothing and is still answered with
                     // null.
                     listeners_.erase(*id);
                     c.respond(bridge::json(nullptr));
                 }),
        admitted("plugin:event|emit", "main", emit_command),
        admitted("plugin:event|emit_to", "main", emit_command),
    };
}

std::size_t event_hub::listeners_of(std::string_view event) const {
    std::size_t count = 0;
    for (const auto& [id, l] : listeners_)
        if (l.event == event) ++count;
    return count;
}

result<void> event_hub::emit(const std::string& event, bridge::json payload) {
    auto text = std::make_shared<const std::string>(bridge::page_text(std::move(payload)));
    // Measured on the finished text, so quotes, escapes and base64 growth count too.
    if (text->size() > max_event_payload_bytes)
        return fail("event payload too large (" + std::to_string(text->size()) + " bytes, at most " +
                    std::to_string(max_event_payload_bytes) + ")");
    // With replace, invalid UTF-8 in the name becomes U+FFFD instead of making dump() throw.
    // Listener 3 of "e" reads {"event":"e","id":3,"payload":...}.
    const std::string head = R"({"event":)" + bridge::json(event).dump(-1, ' ', false, bridge::json::error_handler_t::replace);
    for (const auto& [id, l] : listeners_)
        if (l.event == event) l.emit(l.channel, {head + R"(,"id":)" + std::to_string(id) + R"(,"payload":)", text, "}"});
    return {};
}

}  // namespace tavrin::app
