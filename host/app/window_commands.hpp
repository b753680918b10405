#pragma once
// The built-in window commands the page may call, answered from the main window.

#include "bridge/registry.hpp"
#include "platform/window.hpp"

namespace tavrin::app {

// `window` must outlive the registry's use.
void register_window_commands(bridge::registry& commands, platform::window_ops& window);

// The app group: name, version (the running program's), identifier and the other queries.
void register_app_commands(bridge::registry& commands, std::string_view version);

}  // namespace tavrin::app
