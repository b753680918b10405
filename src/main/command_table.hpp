#pragma once
// The program's bridge commands: the one table the page's calls are looked up in and
// admitted from. Which commands exist, which the allow-list admits and for which windows,
// which it refuses, where each one's work runs: every row comes from one of the slices
// command_table() lists, each declared once, next to its handler.

#include <string_view>
#include <vector>

#include "app/events.hpp"
#include "app/window_commands.hpp"
#include "bridge/registry.hpp"
#include "services.hpp"

namespace tavrin::startup {

// The table, in the order command_table.cpp states. Fails, naming the command, when a
// command is declared twice or not in its kind's form: the host does not start with such a
// table. `services` and `events` must outlive it.
result<bridge::registry> command_table(const std::vector<service>& services, app::event_hub& events,
                                       app::window_source window, std::string_view version);

}  // namespace tavrin::startup
