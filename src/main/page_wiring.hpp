#pragma once
// What the web view needs from the rest of the host, wired once for the program and for the
// Chromium lane's windowless host: the bundle, the services' page scripts, the bridge's
// dispatch through the allow-list for pages of `app_origin`, new documents, new windows and
// file drops.

#include <string_view>
#include <vector>

#include "app/events.hpp"
#include "bridge/registry.hpp"
#include "context_thread.hpp"
#include "platform/window.hpp"
#include "services.hpp"

namespace tavrin::startup {

// `context`, `services`, `commands` and `events` must outlive the page host.
platform::page_host wire_page_host(const app_context& context, const std::vector<service>& services,
                                   const bridge::registry& commands, app::event_hub& events, std::string_view app_origin);

}  // namespace tavrin::startup
