/*
 * Builds the tables of window, web-view and app commands the page can name. Small factories turn a
 * window method, a getter or a fixed fact into a handler, and the two public functions pair those
 * handlers with command names. Each name is entered with a handler, admitted without one, or
 * entered as refused. Window handlers look the window up at each call, so the table can be built
 * first; handlers for fixed facts answer with no window open.
 */
#include "app/window_commands.hpp"

#include <memory>
#include <string>

#include "config/app_config.hpp"

namespace tavrin::app {
namespace {

using bridge::admitted;
using bridge::json;

// The window label that the admitted rows are bound to. config::main_window, used further down, is
// a different object holding the window's settings.
constexpr std::string_view main_window = "main";

// For answers that don't depend on the open window. The query runs at each call, not when the
// table is built.
bridge::handler answer_with(std::function<json()> query) {
    return [query = std::move(query)](bridge::call c) { c.respond(query()); };
}

// A handler on the open window.
bridge::handler on_window(const window_source& window, std::function<void(platform::window_ops&, bridge::call)> run) {
    // Captures the source by value, because the handler outlives the call that builds it, and asks
    // it for the window each time. A pointer fetched here at build time would be null for good if
    // the window opened later.
    return [window, run = std::move(run)](bridge::call c) {
        platform::window_ops* w = window();
        if (!w) return c.respond(fail("the window is not open"));
        run(*w, std::move(c));
    };
}

// Takes a pointer to a window_ops method without arguments or result. The null answer says that
// the method has returned, not that the window has finished changing.
bridge::handler act(const window_source& window, void (platform::window_ops::*action)()) {
    return on_window(window, [action](platform::window_ops& w, bridge::call c) {
        (w.*action)();
        c.respond(json(nullptr));
    });
}

// The getter sees the window as const, so a query can't change it.
bridge::handler query(const window_source& window, std::function<json(const platform::window_ops&)> read) {
    return on_window(window, [read = std::move(read)](platform::window_ops& w, bridge::call c) { c.respond(read(w)); });
}

json size_json(platform::size s) { return {{"width", s.width}, {"height", s.height}}; }

// The page's "Imprimer": answered once the print dialog and its job are over. One job at a
// time: each call would otherwise open one more modal dialog over the window.
bridge::handler print(const window_source& window) {
    // The flag is shared by the handler, its copies and the completion callback. A plain captured
    // bool would be copied with the handler, and the callback could not reset the one that later
    // calls check.
    return on_window(window, [printing = std::make_shared<bool>(false)](platform::window_ops& w, bridge::call c) {
        if (*printing) return c.respond(fail(std::string(print_already_open)));
        *printing = true;
        w.print_page([printing, respond = c.respond](result<void> printed) {
            *printing = false;
            if (!printed) return respond(printed.take_error());
            respond(json(nullptr));
        });
    });
}

}  // namespace

bridge::command_rows window_command_rows(window_source window) {
    using w = platform::window_ops;
    bridge::command_rows rows;
    // Adds the group's prefix: "minimize" becomes "plugin:window|minimize". An empty handler makes
    // a row that is admitted but has nothing to run.
    const auto allow = [&](const char* name, bridge::handler h) {
        rows.push_back(admitted(std::string("plugin:window|") + name, main_window, std::move(h)));
    };
    allow("minimize", act(window, &w::minimize));
    allow("toggle_maximize", act(window, &w::toggle_maximize));
    // A second name for the same action, so both commands toggle in the same way.
    allow("internal_toggle_maximize", act(window, &w::toggle_maximize));
    allow("close", act(window, &w::close));
    allow("start_dragging", act(window, &w::start_dragging));
    allow("is_maximized", query(window, [](const w& v) { return json(v.is_maximized()); }));
    allow("is_minimized", query(window, [](const w& v) { return json(v.is_minimized()); }));
    allow("is_focused", query(window, [](const w& v) { return json(v.is_focused()); }));
    allow("is_visible", query(window, [](const w& v) { return json(v.is_visible()); }));
    allow("is_fullscreen", query(window, [](const w& v) { return json(v.is_fullscreen()); }));
    // Answered from the configuration rather than from the window, so these two work before it is
    // open.
    allow("is_decorated", answer_with([] { return json(config::main_window.decorations); }));
    allow("is_resizable", answer_with([] { return json(config::main_window.resizable); }));
    // Fixed answers: they don't follow the window's actual state.
    for (const char* yes : {"is_maximizable", "is_minimizable", "is_closable", "is_enabled"})
        allow(yes, answer_with([] { return json(true); }));
    allow("is_always_on_top", answer_with([] { return json(false); }));
    allow("title", query(window, [](const w& v) { return json(v.title()); }));
    allow("inner_size", query(window, [](const w& v) { return size_json(v.inner_size()); }));
    allow("outer_size", query(window, [](const w& v) { return size_json(v.outer_size()); }));
    // Built by hand as {"x": ..., "y": ...}, the counterpart of size_json for positions.
    allow("outer_position", query(window, [](const w& v) {
              const auto p = v.outer_position();
              return json{{"x", p.x}, {"y", p.y}};
          }));
    allow("scale_factor", query(window, [](const w& v) { return json(v.scale_factor()); }));
    allow("theme", query(window, [](const w& v) { return json(v.theme()); }));
    // Allowed for the page's library, which asks them of any window; one main window has
    // nothing to say, and the page hears that it is not available.
    for (const char* unoffered : {"activity_name", "available_monitors", "current_monitor", "cursor_position",
                                  "get_all_windows", "inner_position", "monitor_from_point", "primary_monitor",
                                  "scene_identifier"})
        allow(unoffered, {});
    // Commands that would reshape or multiply windows are known, so that the page hears
    // the allow-list's refusal rather than "not found".
    for (const char* no :
         {"set_size", "set_position", "set_title", "set_min_size", "set_max_size", "set_decorations",
          "set_fullscreen", "set_always_on_top", "set_resizable", "set_focus", "set_icon", "show", "hide",
          "maximize", "unmaximize", "unminimize", "center", "destroy", "create", "request_user_attention",
          "set_skip_taskbar", "set_cursor_grab", "set_cursor_visible", "set_cursor_icon", "set_cursor_position",
          "set_ignore_cursor_events", "start_resize_dragging", "set_shadow", "set_content_protected",
          "toggle_fullscreen"})
        rows.push_back(bridge::refused(std::string("plugin:window|") + no));

    // Added directly because allow() would put the window prefix in front of the name.
    rows.push_back(admitted("plugin:webview|print", main_window, print(window)));
    for (const char* unoffered : {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"})
        rows.push_back(admitted(std::string("plugin:webview|") + unoffered, main_window));
    for (const char* no : {"create_webview", "create_webview_window", "set_webview_size", "set_webview_position",
                           "set_webview_focus", "webview_close", "reparent", "set_webview_zoom", "clear_all_browsing_data"})
        rows.push_back(bridge::refused(std::string("plugin:webview|") + no));
    return rows;
}

bridge::command_rows app_command_rows(std::string_view version) {
    bridge::command_rows rows;
    const auto allow = [&](const char* name, bridge::handler h) {
        rows.push_back(admitted(std::string("plugin:app|") + name, main_window, std::move(h)));
    };
    allow("name", answer_with([] { return json(std::string(config::product_name)); }));
    // Copies the text into the handler: the view passed in may no longer be valid when the page
    // asks.
    allow("version", answer_with([version = std::string(version)] { return json(version); }));
    allow("identifier", answer_with([] { return json(std::string(config::identifier)); }));
    // Comes from the configuration, while "version" above gives the caller's argument; the two may
    // differ.
    allow("framework_version", answer_with([] { return json(std::string(config::version)); }));
    allow("bundle_type", answer_with([] { return json(std::string(config::package_kind)); }));
    allow("supports_multiple_windows", answer_with([] { return json(false); }));
    for (const char* unoffered : {"register_listener", "remove_listener"}) allow(unoffered, {});
    for (const char* no : {"show", "hide", "set_app_theme", "default_window_icon"})
        rows.push_back(bridge::refused(std::string("plugin:app|") + no));
    return rows;
}

}  // namespace tavrin::app
