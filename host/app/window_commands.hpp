#pragma once
// The built-in window commands the page may call, answered from the main window.

#include <string_view>

#include "bridge/registry.hpp"
#include "platform/window.hpp"

namespace tavrin::app {

// The refusal of plugin:webview|print while an earlier job is still open.
inline constexpr std::string_view print_already_open =
    "Une impression est déjà en cours : terminez-la ou annulez-la avant d’en lancer une autre.";

// `window` must outlive the registry's use. UI thread, like the commands.
void register_window_commands(bridge::registry& commands, platform::window_ops& window);

// The app group: name, version (the running program's), identifier and the other queries.
void register_app_commands(bridge::registry& commands, std::string_view version);

}  // namespace tavrin::app
