/*
 * Holds the fixed table that pairs each listed command with a pattern for the window labels
 * allowed to call it, and the matcher for such patterns. allow_list exposes the table as a
 * read-only view; it does no lookup itself, so a caller searches the rows for the command and then
 * passes the row's window_pattern and the window's label to glob_match. A command without a row
 * has no pattern to match.
 */
#include "acl/allow_list.hpp"

#include <array>

namespace tavrin::acl {
namespace {

// The size is written out and must follow the rows: one row too many fails to compile, while one
// too few compiles and leaves a last entry with an empty command and an empty pattern. Every
// pattern here is the plain label "main", without wildcards, so "main2" does not match.
constexpr std::array<permission, 111> entries{{
    {"plugin:app|bundle_type", "main"},
    {"plugin:app|identifier", "main"},
    {"plugin:app|name", "main"},
    {"plugin:app|register_listener", "main"},
    {"plugin:app|remove_listener", "main"},
    {"plugin:app|supports_multiple_windows", "main"},
    {"plugin:app|version", "main"},
    {"plugin:app|framework_version", "main"},
    {"plugin:event|emit", "main"},
    {"plugin:event|emit_to", "main"},
    {"plugin:event|listen", "main"},
    {"plugin:event|unlisten", "main"},
    {"plugin:http|fetch", "main"},
    {"plugin:http|fetch_and_send", "main"},
    {"plugin:http|fetch_cancel", "main"},
    {"plugin:http|fetch_cancel_body", "main"},
    {"plugin:http|fetch_read_body", "main"},
    {"plugin:http|fetch_send", "main"},
    {"plugin:image|from_bytes", "main"},
    {"plugin:image|from_path", "main"},
    {"plugin:image|new", "main"},
    {"plugin:image|rgba", "main"},
    {"plugin:image|size", "main"},
    {"plugin:log|log", "main"},
    {"plugin:menu|append", "main"},
    {"plugin:menu|create_default", "main"},
    {"plugin:menu|get", "main"},
    {"plugin:menu|insert", "main"},
    {"plugin:menu|is_checked", "main"},
    {"plugin:menu|is_enabled", "main"},
    {"plugin:menu|items", "main"},
    {"plugin:menu|new", "main"},
    {"plugin:menu|popup", "main"},
    {"plugin:menu|prepend", "main"},
    {"plugin:menu|remove", "main"},
    {"plugin:menu|remove_at", "main"},
    {"plugin:menu|set_accelerator", "main"},
    {"plugin:menu|set_as_app_menu", "main"},
    {"plugin:menu|set_as_help_menu_for_nsapp", "main"},
    {"plugin:menu|set_as_window_menu", "main"},
    {"plugin:menu|set_as_windows_menu_for_nsapp", "main"},
    {"plugin:menu|set_checked", "main"},
    {"plugin:menu|set_enabled", "main"},
    {"plugin:menu|set_icon", "main"},
    {"plugin:menu|set_text", "main"},
    {"plugin:menu|text", "main"},
    {"plugin:notification|notify", "main"},
    {"plugin:path|basename", "main"},
    {"plugin:path|dirname", "main"},
    {"plugin:path|extname", "main"},
    {"plugin:path|is_absolute", "main"},
    {"plugin:path|join", "main"},
    {"plugin:path|normalize", "main"},
    {"plugin:path|resolve", "main"},
    {"plugin:path|resolve_directory", "main"},
    {"plugin:process|restart", "main"},
    {"plugin:resources|close", "main"},
    {"plugin:shell|open", "main"},
    {"plugin:tray|get_by_id", "main"},
    {"plugin:tray|new", "main"},
    {"plugin:tray|remove_by_id", "main"},
    {"plugin:tray|set_icon", "main"},
    {"plugin:tray|set_icon_as_template", "main"},
    {"plugin:tray|set_icon_with_as_template", "main"},
    {"plugin:tray|set_menu", "main"},
    {"plugin:tray|set_show_menu_on_left_click", "main"},
    {"plugin:tray|set_temp_dir_path", "main"},
    {"plugin:tray|set_title", "main"},
    {"plugin:tray|set_tooltip", "main"},
    {"plugin:tray|set_visible", "main"},
    {"plugin:updater|check", "main"},
    {"plugin:updater|download", "main"},
    {"plugin:updater|download_and_install", "main"},
    {"plugin:updater|install", "main"},
    {"plugin:webview|get_all_webviews", "main"},
    {"plugin:webview|internal_toggle_devtools", "main"},
    {"plugin:webview|print", "main"},
    {"plugin:webview|webview_position", "main"},
    {"plugin:webview|webview_size", "main"},
    {"plugin:window|activity_name", "main"},
    {"plugin:window|available_monitors", "main"},
    {"plugin:window|close", "main"},
    {"plugin:window|current_monitor", "main"},
    {"plugin:window|cursor_position", "main"},
    {"plugin:window|get_all_windows", "main"},
    {"plugin:window|inner_position", "main"},
    {"plugin:window|inner_size", "main"},
    {"plugin:window|internal_toggle_maximize", "main"},
    {"plugin:window|is_always_on_top", "main"},
    {"plugin:window|is_closable", "main"},
    {"plugin:window|is_decorated", "main"},
    {"plugin:window|is_enabled", "main"},
    {"plugin:window|is_focused", "main"},
    {"plugin:window|is_fullscreen", "main"},
    {"plugin:window|is_maximizable", "main"},
    {"plugin:window|is_maximized", "main"},
    {"plugin:window|is_minimizable", "main"},
    {"plugin:window|is_minimized", "main"},
    {"plugin:window|is_resizable", "main"},
    {"plugin:window|is_visible", "main"},
    {"plugin:window|minimize", "main"},
    {"plugin:window|monitor_from_point", "main"},
    {"plugin:window|outer_position", "main"},
    {"plugin:window|outer_size", "main"},
    {"plugin:window|primary_monitor", "main"},
    {"plugin:window|scale_factor", "main"},
    {"plugin:window|scene_identifier", "main"},
    {"plugin:window|start_dragging", "main"},
    {"plugin:window|theme", "main"},
    {"plugin:window|title", "main"},
    {"plugin:window|toggle_maximize", "main"},
}};

}  // namespace

// The span points into a constant with static storage, so it and the string views in its rows stay
// valid for the whole run.
std::span<const permission> allow_list() { return entries; }

// Walks both strings once and remembers only the latest '*', without recursion or allocation. With
// "*ab" against "aab", the star first takes nothing, 'a' matches, then 'b' fails on the second
// 'a'; the star is widened to one character and "ab" matches the rest. The whole text must be
// consumed: "main" does not match "main2".
bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out matching the empty run; resume marks the text position where
            // what follows the star is first tried.
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // Mismatch after a star: let it swallow one more character and retry the rest of the
            // pattern from there. Since resume grows each time, the loop ends. For "ma*" against
            // "main", resume goes from 2 to 3 to 4, the end of the text.
            p = star + 1;
            t = ++resume;
        } else {
            // No star to widen, so nothing can repair the mismatch.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars were skipped because they can match nothing, which is how "*" accepts an
    // empty text. Anything else left in the pattern still needs a character, so the match fails.
    return p == pattern.size();
}

}  // namespace tavrin::acl
