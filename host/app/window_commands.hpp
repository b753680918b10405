#pragma once
// The built-in window and app commands the page may call, answered from the main window
// and the program's own facts.

#include <functional>
#include <string_view>

#include "bridge/registry.hpp"
#include "platform/window.hpp"

namespace tavrin::app {

// The refusal of plugin:webview|print while an earlier job is still open.
inline constexpr std::string_view print_already_open =
    "Une impression est déjà en cours : terminez-la ou annulez-la avant d’en lancer une autre.";

// The window the commands act on; nullptr until it is open. The table is put together
// before the window exists, and the page that calls comes with the window.
using window_source = std::function<platform::window_ops*()>;

// The window and web-view group: what the page may ask of the window, what it may not
// (reshaping or multiplying windows), and what this host knows without offering. UI
// thread, like the commands.
bridge::command_rows window_command_rows(window_source window);

// The app group: name, version (the running program's), identifier and the other queries.
bridge::command_rows app_command_rows(std::string_view version);

}  // namespace tavrin::app
