#pragma once
// Page events: a page listens to an event name with a channel and hears every emit of
// that name, in order. The host emits "drag-drop" when files are dropped on the window;
// pages may emit to each other. A page holds at most max_listeners listeners; those of a
// page that went away are dropped with release_page(). An emit's payload is serialised once
// for all its listeners (binary values as {"$bytes": ...}), and is refused past
// max_event_payload_bytes of text: every listener holds it until the page has read it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "bridge/registry.hpp"
#include "core/result.hpp"

namespace tavrin::app {

inline constexpr std::size_t max_listeners = 1024;
inline constexpr std::size_t max_event_payload_bytes = 1024 * 1024;
inline constexpr std::size_t max_event_name_bytes = 1024;

class event_hub {
  public:
    // plugin:event|listen {event, target?, handler: channel} → the listener's id
    // plugin:event|unlisten {event, eventId} → null
    // plugin:event|emit {event, payload?} / emit_to {target, event, payload?} → null
    // The rows hold the hub, which must outlive the table's use.
    bridge::command_rows command_rows();

    // An event heard by the page's listeners of that name. UI thread. Fails, sending
    // nothing, when the payload is too large.
    result<void> emit(const std::string& event, bridge::json payload);

    // The page that listened is gone (the web view loaded a new document). UI thread.
    void release_page() { listeners_.clear(); }

    [[nodiscard]] std::size_t listener_count() const { return listeners_.size(); }
    // How many listeners hear `event`.
    [[nodiscard]] std::size_t listeners_of(std::string_view event) const;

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
