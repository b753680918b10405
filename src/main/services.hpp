#pragma once
// The services the host starts, in their fixed order, and what each adds: its slice of the
// bridge's table (command_table.hpp puts the slices together), scripts for every page, and
// a set-up step run when the application is built.

#include <functional>
#include <string>
#include <vector>

#include "bridge/registry.hpp"
#include "notify/notifier.hpp"

namespace tavrin::startup {

struct service {
    std::string name;
    bridge::command_rows commands;
    std::function<result<void>()> setup;  // may be empty
    std::vector<std::string> page_scripts;
    // Drops what the page left in the service; the web view has loaded a new document.
    std::function<void()> release_page;  // may be empty
};

struct host_hooks {
    std::function<void()> quit;  // ends the event loop; the process then exits
    // The user clicked one of the host's notifications.
    std::function<void(const notify::activation&)> notification_activated;
};

// shell-open, HTTP bridge, updater, process control, logging — in that order — then the
// desktop notifications.
std::vector<service> services_in_order(const host_hooks& hooks);

}  // namespace tavrin::startup
