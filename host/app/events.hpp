#pragma once
// Page events: a page listens to an event name with a channel and hears every emit of
// that name, in order. The host emits "drag-drop" when files are dropped on the window;
// pages may emit to each other. A page holds at most max_listeners listeners; those of a
// page that went away are dropped with release_page().

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "bridge/registry.hpp"

namespace tavrin::app {

inline constexpr std::size_t max_listeners = 1024;

class event_hub {
  public:
    // plugin:event|listen {event, target?, handler: channel} → the listener's id
    // plugin:event|unlisten {event, eventId} → null
    // plugin:event|emit {event, payload?} / emit_to {target, event, payload?} → null
    void register_commands(bridge::registry& commands);

    // An event from the host itself, heard by the page's listeners of that name. UI thread.
    void emit(const std::string& event, const bridge::json& payload);

    // The page that listened is gone (the web view loaded a new document). UI thread.
    void release_page() { listeners_.clear(); }

    [[nodiscard]] std::size_t listener_count() const { return listeners_.size(); }

  private:
    struct listener {
        std::string event;
        std::uint64_t channel;
        bridge::channel_sender emit;
    };
    std::map<std::uint64_t, listener> listeners_;
    std::uint64_t next_id_ = 1;
};

}  // namespace tavrin::app
