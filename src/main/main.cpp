// The program's entry: registers the services in their fixed order, builds the embedded
// configuration on the context thread, opens the main window and runs the event loop.

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "acl/admission.hpp"
#include "app/events.hpp"
#include "app/window_commands.hpp"
#include "config/app_config.hpp"
#include "context_thread.hpp"
#include "core/paths.hpp"
#include "instance/single_instance.hpp"
#include "log/log.hpp"
#include "platform/window.hpp"
#include "process/restart.hpp"
#include "services.hpp"
#include "shell/shell_open.hpp"

namespace {

using namespace tavrin;

// Also in the log file once logging is set up, and in a dialog unless one has already said
// it: a program without a console has no other trace.
[[noreturn]] void fatal(const std::string& message, bool dialog_shown = false) {
    log::error("app", message);
    std::cerr << message << std::endl;
    if (!dialog_shown) platform::show_startup_error(message);
    std::exit(101);
}

}  // namespace

int main(int argc, char** argv) {
    // A restarted program starts once the one it replaces has let go of the profile, the
    // log and the cookie file.
    process::await_predecessor();
    process::remember_invocation(argc, argv);

    // Nothing is kept in, or loaded from, a data folder another user owns or may write into.
    auto data = paths::prepare_user_data_dir();
    if (!data) fatal("error while running TAVRIN: " + data.message());
    // One program per user: a later launch hands over to the running one and ends here,
    // before it opens the log, the cookie file or the profile.
    auto claimed = instance::claim(*data, instance::own_handover());
    if (!claimed) fatal("error while running TAVRIN: " + claimed.message());
    if (std::holds_alternative<instance::handed_over>(*claimed)) return 0;
    const auto running = std::move(std::get<std::unique_ptr<instance::primary>>(*claimed));

    // Services, in order, then the host's own command handler.
    platform::main_window* window = nullptr;
    bridge::registry commands;
    app::event_hub events;
    const auto services = startup::services_in_order({
        .quit =
            [&window] {
                if (window) window->quit();
            },
        // A click on a notification brings the window forward and tells the page where to go.
        .notification_activated =
            [&window, &events](const notify::activation& clicked) {
                if (window) window->bring_forward(clicked.startup_token);
                if (auto sent = events.emit("notification://activated", {{"target", clicked.target}}); !sent)
                    log::warn("notification", "the click was not passed to the page: " + sent.message());
            },
    });
    for (const auto& s : services) s.commands(commands);
    startup::register_own_commands(commands);

    // The embedded configuration and the bundle.
    auto built = startup::build_context_on_thread();
    if (auto* failure = std::get_if<startup::context_failure>(&built)) {
        if (failure->thread_not_created) fatal(failure->message);
        fatal("building the application context failed: " + failure->message);
    }
    auto context = std::move(std::get<startup::app_context>(built));

    // The application: toolkit, services' set-up, built-in command groups.
    if (!platform::init_toolkit(argc, argv)) fatal("error while running TAVRIN: no display could be opened");
    for (const auto& s : services)
        if (s.setup)
            if (auto ready = s.setup(); !ready) fatal("error while running TAVRIN: " + ready.message());
    log::info("app", std::string(config::product_name) + " " + TAVRIN_PROGRAM_VERSION + " starting");
    app::register_app_commands(commands, TAVRIN_PROGRAM_VERSION);
    events.register_commands(commands);

    platform::page_host host;
    host.serve = [&context](std::string_view path) { return context.assets->serve(path); };
    for (const auto& s : services) host.page_scripts.insert(host.page_scripts.end(), s.page_scripts.begin(), s.page_scripts.end());
    host.on_message = [&commands](std::string_view message, bridge::attached_bytes attached, const bridge::caller& from,
                                  bridge::page_answer answer, bridge::channel_sender emit) {
        bridge::dispatch(
            message, std::move(attached), from,
            [&commands](std::string_view command, const bridge::caller& c) { return acl::admit(commands, command, c); },
            std::move(answer), std::move(emit));
    };
    host.on_new_document = [&services, &events] {
        events.release_page();
        for (const auto& s : services)
            if (s.release_page) s.release_page();
    };
    host.open_external = [](const std::string& url) {
        if (shell::in_open_scope(url)) (void)shell::open_with_default_handler(url);
    };
    host.on_file_drop = [&events](const std::vector<std::string>& paths, int x, int y) {
        if (auto sent = events.emit("drag-drop", {{"paths", paths}, {"position", {{"x", x}, {"y", y}}}}); !sent)
            log::warn("app", "dropped files not passed to the page: " + sent.message());
    };

    auto created = platform::main_window::create(config::main_window, std::move(host));
    // The window's own dialog has said that the web view runtime is missing.
    if (!created) fatal("error while running TAVRIN: " + created.message(), true);
    window = created->get();
    app::register_window_commands(commands, *window);

    running->listen([&window](const instance::handover& later) {
        log::info("instance", "a second launch handed over: the window comes to the front");
        window->bring_forward(later.startup_token);
    });

    window->run();
    running->stop_listening();
    return 0;
}
