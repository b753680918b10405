/*
 * Fills in the callbacks through which the web view reaches the host. They run after this function
 * has returned and hold references to the caller's objects, so they see shared state and not a
 * snapshot. Calls from the page go through dispatch and its admission check, while file drops
 * travel the other way, through the event hub.
 */
#include "page_wiring.hpp"

#include <string>

#include "acl/admission.hpp"
#include "log/log.hpp"
#include "shell/shell_open.hpp"

namespace tavrin::startup {

platform::page_host wire_page_host(const app_context& context, const std::vector<service>& services,
                                   const bridge::registry& commands, app::event_hub& events, std::string_view app_origin) {
    platform::page_host host;
    host.serve = [&context](std::string_view path) { return context.assets->serve(path); };
    for (const auto& s : services) host.page_scripts.insert(host.page_scripts.end(), s.page_scripts.begin(), s.page_scripts.end());
    // The origin is copied because a string_view does not keep its text alive; the admission check
    // below refers to the copy this handler holds.
    host.on_message = [&commands, origin = std::string(app_origin)](std::string_view message, bridge::attached_bytes attached,
                                                                    const bridge::caller& from, bridge::page_answer answer,
                                                                    bridge::channel_sender emit) {
        bridge::dispatch(
            message, std::move(attached), from,
            [&commands, &origin](std::string_view command, const bridge::caller& c) { return acl::admit(commands, command, c, origin); },
            std::move(answer), std::move(emit));
    };
    host.on_new_document = [&services, &events] {
        events.release_page();
        for (const auto& s : services)
            if (s.release_page) s.release_page();
    };
    host.open_external = [](const std::string& url) {
        // A URL outside the scope is dropped without a word, and the result of opening one is
        // ignored.
        if (shell::in_open_scope(url)) (void)shell::open_with_default_handler(url);
    };
    host.on_file_drop = [&events](const std::vector<std::string>& paths, int x, int y) {
        if (auto sent = events.emit("drag-drop", {{"paths", paths}, {"position", {{"x", x}, {"y", y}}}}); !sent)
            log::warn("app", "dropped files not passed to the page: " + sent.message());
    };
    return host;
}

}  // namespace tavrin::startup
