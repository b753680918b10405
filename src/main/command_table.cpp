#include "command_table.hpp"

#include <string>

#include "credentials/commands.hpp"

namespace tavrin::startup {
namespace {

// Groups of the page's library this host offers none of (menus, tray, images, paths): the
// allow-list admits them, so that the page hears that they are not available here.
bridge::command_rows not_offered() {
    const std::pair<const char*, std::vector<const char*>> groups[] = {
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
          "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
          "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
        {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    };
    bridge::command_rows rows;
    for (const auto& [group, names] : groups)
        for (const char* name : names) rows.push_back(bridge::admitted(std::string("plugin:") + group + "|" + name, "main"));
    return rows;
}

}  // namespace

result<bridge::registry> command_table(const std::vector<service>& services, app::event_hub& events,
                                       app::window_source window, std::string_view version) {
    // The order is the table's listing order only: a name declared twice is refused, so no
    // row hides another, and every row is in place before the first page can call.
    std::vector<bridge::command_rows> slices;
    for (const auto& s : services) slices.push_back(s.commands);  // services_in_order()'s order
    slices.push_back(credentials::command_rows());                 // the host's own commands
    slices.push_back(app::app_command_rows(version));
    slices.push_back(events.command_rows());
    slices.push_back(app::window_command_rows(std::move(window)));
    slices.push_back(not_offered());
    return bridge::registry::make(bridge::joined(std::move(slices)));
}

}  // namespace tavrin::startup
