#include "app/window_commands.hpp"

#include <functional>
#include <memory>
#include <string>

#include "acl/allow_list.hpp"
#include "config/app_config.hpp"

namespace tavrin::app {
namespace {

using bridge::json;

bridge::handler answer_with(std::function<json()> query) {
    return [query = std::move(query)](bridge::call c) { c.respond(query()); };
}

bridge::handler act(std::function<void()> action) {
    return [action = std::move(action)](bridge::call c) {
        action();
        c.respond(json(nullptr));
    };
}

json size_json(platform::size s) { return {{"width", s.width}, {"height", s.height}}; }

}  // namespace

void register_window_commands(bridge::registry& commands, platform::window_ops& w) {
    const auto add = [&](const char* name, bridge::handler h) { commands.add(std::string("plugin:window|") + name, h); };
    add("minimize", act([&w] { w.minimize(); }));
    add("toggle_maximize", act([&w] { w.toggle_maximize(); }));
    add("internal_toggle_maximize", act([&w] { w.toggle_maximize(); }));
    add("close", act([&w] { w.close(); }));
    add("start_dragging", act([&w] { w.start_dragging(); }));
    add("is_maximized", answer_with([&w] { return json(w.is_maximized()); }));
    add("is_minimized", answer_with([&w] { return json(w.is_minimized()); }));
    add("is_focused", answer_with([&w] { return json(w.is_focused()); }));
    add("is_visible", answer_with([&w] { return json(w.is_visible()); }));
    add("is_fullscreen", answer_with([&w] { return json(w.is_fullscreen()); }));
    add("is_decorated", answer_with([] { return json(config::main_window.decorations); }));
    add("is_resizable", answer_with([] { return json(config::main_window.resizable); }));
    for (const char* yes : {"is_maximizable", "is_minimizable", "is_closable", "is_enabled"})
        add(yes, answer_with([] { return json(true); }));
    add("is_always_on_top", answer_with([] { return json(false); }));
    add("title", answer_with([&w] { return json(w.title()); }));
    add("inner_size", answer_with([&w] { return size_json(w.inner_size()); }));
    add("outer_size", answer_with([&w] { return size_json(w.outer_size()); }));
    add("outer_position", answer_with([&w] {
            const auto p = w.outer_position();
            return json{{"x", p.x}, {"y", p.y}};
        }));
    add("scale_factor", answer_with([&w] { return json(w.scale_factor()); }));
    add("theme", answer_with([&w] { return json(w.theme()); }));
    // The page's "Imprimer": answered once the print dialog and its job are over. One job at
    // a time: each call would otherwise open one more modal dialog over the window.
    commands.add("plugin:webview|print", [&w, printing = std::make_shared<bool>(false)](bridge::call c) {
        if (*printing) return c.respond(fail(std::string(print_already_open)));
        *printing = true;
        w.print_page([printing, respond = c.respond](result<void> printed) {
            *printing = false;
            if (!printed) return respond(printed.take_error());
            respond(json(nullptr));
        });
    });

    // Window and web-view commands that would reshape or multiply windows are known, so
    // that the page hears the allow-list's refusal rather than "not found".
    for (const char* refused :
         {"set_size", "set_position", "set_title", "set_min_size", "set_max_size", "set_decorations",
          "set_fullscreen", "set_always_on_top", "set_resizable", "set_focus", "set_icon", "show", "hide",
          "maximize", "unmaximize", "unminimize", "center", "destroy", "create", "request_user_attention",
          "set_skip_taskbar", "set_cursor_grab", "set_cursor_visible", "set_cursor_icon", "set_cursor_position",
          "set_ignore_cursor_events", "start_resize_dragging", "set_shadow", "set_content_protected",
          "toggle_fullscreen"})
        commands.declare(std::string("plugin:window|") + refused);
    for (const char* refused : {"create_webview", "create_webview_window", "set_webview_size",
                                "set_webview_position", "set_webview_focus", "webview_close", "reparent",
                                "set_webview_zoom", "clear_all_browsing_data"})
        commands.declare(std::string("plugin:webview|") + refused);
}

void register_app_commands(bridge::registry& commands, std::string_view version) {
    const auto add = [&](const char* name, bridge::handler h) { commands.add(std::string("plugin:app|") + name, h); };
    add("name", answer_with([] { return json(std::string(config::product_name)); }));
    add("version", answer_with([version] { return json(std::string(version)); }));
    add("identifier", answer_with([] { return json(std::string(config::identifier)); }));
    add("framework_version", answer_with([] { return json(std::string(config::version)); }));
    add("bundle_type", answer_with([] { return json(std::string(config::package_kind)); }));
    add("supports_multiple_windows", answer_with([] { return json(false); }));
    for (const char* refused : {"show", "hide", "set_app_theme", "default_window_icon"})
        commands.declare(std::string("plugin:app|") + refused);

    // Everything else the allow-list names is known; this host offers no menus, tray,
    // image or path helpers, and says so when asked.
    for (const auto& p : acl::allow_list()) commands.declare(std::string(p.command));
}

}  // namespace tavrin::app
