#include "app/events.hpp"

#include "bridge/args.hpp"

namespace tavrin::app {
namespace {

result<std::string> event_name(const bridge::call& c) {
    auto event = bridge::string_arg(c, "event");
    if (event && event->size() > max_event_name_bytes)
        return fail(bridge::invalid_arg(c, "event", "an event name has at most " + std::to_string(max_event_name_bytes) + " bytes"));
    return event;
}

struct listen_args {
    std::string event;
    std::uint64_t channel;
};

result<listen_args> read_listen(const bridge::call& c) {
    auto event = event_name(c);
    if (!event) return event.take_error();
    auto channel = bridge::channel_arg(c, "handler");
    if (!channel) return channel.take_error();
    return listen_args{std::move(*event), *channel};
}

result<std::uint64_t> read_event_id(const bridge::call& c) { return bridge::uint_arg(c, "eventId"); }

struct emit_args {
    std::string event;
    bridge::json payload;
};

// The payload is taken out of the call: it can be large.
result<emit_args> read_emit(bridge::call& c) {
    auto event = event_name(c);
    if (!event) return event.take_error();
    const auto payload = c.args.find("payload");
    return emit_args{std::move(*event), payload == c.args.end() ? bridge::json(nullptr) : std::move(*payload)};
}

}  // namespace

bridge::command_rows event_hub::command_rows() {
    using bridge::admits, bridge::command_row, bridge::runs_on;
    const auto emit_command = [this](emit_args a, bridge::call c) {
        auto sent = emit(a.event, std::move(a.payload));
        c.respond(sent ? result<bridge::json>(bridge::json(nullptr)) : result<bridge::json>(sent.take_error()));
    };
    return {
        command_row::make("plugin:event|listen", admits::in("main"), runs_on::ui, read_listen,
                          [this](listen_args a, bridge::call c) {
                              // Each listener holds its channel until the page lets go of it or goes away.
                              if (listeners_.size() >= max_listeners)
                                  return c.respond(fail("too many event listeners (" + std::to_string(max_listeners) + ")"));
                              const auto id = next_id_++;
                              listeners_.emplace(id, listener{std::move(a.event), a.channel, c.emit});
                              c.respond(bridge::json(id));
                          }),
        command_row::make("plugin:event|unlisten", admits::in("main"), runs_on::ui, read_event_id,
                          [this](std::uint64_t id, bridge::call c) {
                              listeners_.erase(id);
                              c.respond(bridge::json(nullptr));
                          }),
        command_row::make("plugin:event|emit", admits::in("main"), runs_on::ui, read_emit, emit_command),
        command_row::make("plugin:event|emit_to", admits::in("main"), runs_on::ui, read_emit, emit_command),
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
    if (text->size() > max_event_payload_bytes)
        return fail("event payload too large (" + std::to_string(text->size()) + " bytes, at most " +
                    std::to_string(max_event_payload_bytes) + ")");
    const std::string head = R"({"event":)" + bridge::json(event).dump(-1, ' ', false, bridge::json::error_handler_t::replace);
    for (const auto& [id, l] : listeners_)
        if (l.event == event) l.emit(l.channel, {head + R"(,"id":)" + std::to_string(id) + R"(,"payload":)", text, "}"});
    return {};
}

}  // namespace tavrin::app
