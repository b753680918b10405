// The program's entry: makes the services in their fixed order and the bridge's table,
// builds the embedded configuration on the context thread, opens the main window and runs
// the event loop.

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/close_guard.hpp"
#include "app/events.hpp"
#include "command_table.hpp"
#include "config/app_config.hpp"
#include "context_thread.hpp"
#include "core/paths.hpp"
#include "core/ui_delay.hpp"
#include "instance/single_instance.hpp"
#include "log/log.hpp"
#include "platform/window.hpp"
#include "process/restart.hpp"
#include "page_wiring.hpp"
#include "services.hpp"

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

    // Services, in order, and the bridge's table: a table that names a command twice stops
    // the start here.
    platform::main_window* window = nullptr;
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
    auto table = startup::command_table(services, events, [&window]() -> platform::window_ops* { return window; },
                                        TAVRIN_PROGRAM_VERSION);
    if (!table) fatal("error while running TAVRIN: " + table.message());
    const bridge::registry commands = std::move(*table);

    // The embedded configuration and the bundle.
    auto built = startup::build_context_on_thread();
    if (auto* failure = std::get_if<startup::context_failure>(&built)) {
        if (failure->thread_not_created) fatal(failure->message);
        fatal("building the application context failed: " + failure->message);
    }
    auto context = std::move(std::get<startup::app_context>(built));

    // The application: toolkit, services' set-up.
    if (!platform::init_toolkit(argc, argv)) fatal("error while running TAVRIN: no display could be opened");
    for (const auto& s : services)
        if (s.setup)
            if (auto ready = s.setup(); !ready) fatal("error while running TAVRIN: " + ready.message());
    log::info("app", std::string(config::product_name) + " " + TAVRIN_PROGRAM_VERSION + " starting");

    auto host = startup::wire_page_host(context, services, commands, events, config::app_origin);

    // Closing waits, bounded, for the page to send the deletions it still holds.
    ui_delay close_delay;
    app::close_guard closing({
        .tell_page =
            [&events] {
                const std::string event(app::close_requested_event);
                return events.listeners_of(event) > 0 && static_cast<bool>(events.emit(event, nullptr));
            },
        .after = [&close_delay](std::chrono::milliseconds delay, std::function<void()> work) { close_delay.start(delay, std::move(work)); },
        .close_window =
            [&window] {
                if (window) window->close();
            },
    });
    host.close_requested = [&closing] { return closing.allow_close(); };

    auto created = platform::main_window::create(config::main_window, std::move(host));
    // The window's own dialog has said that the web view runtime is missing.
    if (!created) fatal("error while running TAVRIN: " + created.message(), true);
    window = created->get();

    running->listen([&window](const instance::handover& later) {
        log::info("instance", "a second launch handed over: the window comes to the front");
        window->bring_forward(later.startup_token);
    });

    window->run();
    running->stop_listening();
    return 0;
}
