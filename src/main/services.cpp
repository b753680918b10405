#include "services.hpp"

#include "bridge/args.hpp"
#include "http/http_bridge.hpp"
#include "http/io_loop.hpp"
#include "log/log.hpp"
#include "log/log_command.hpp"
#include "notify/notifier.hpp"
#include "process/process_commands.hpp"
#include "shell/shell_open.hpp"
#include "updater/updater.hpp"

namespace tavrin::startup {
namespace {

service shell_open() {
    return {"shell-open",
            [] {
                bridge::command_rows rows{shell::open_command(shell::open_with_default_handler)};
                for (const char* refused : {"execute", "spawn", "stdin_write", "kill"})
                    rows.push_back(bridge::refused(std::string("plugin:shell|") + refused));
                return rows;
            }(),
            {},
            {std::string(shell::link_interceptor_script())}};
}

// The host's one HTTP engine, shared by the bridge and the updater, on the UI thread's event
// loop where the platform allows it; started with the first of them and living as long as
// the process.
std::shared_ptr<http::io_loop> http_engine() {
    static const std::shared_ptr<http::io_loop> engine = [] {
        auto made = http::io_loop::start_on_ui();
        return made ? std::shared_ptr<http::io_loop>(std::move(*made)) : nullptr;
    }();
    return engine;
}

service http_bridge() {
    // Commands are known from registration on; the bridge itself (cookie jar, on the host's
    // HTTP engine) starts in the set-up step and lives as long as the process.
    auto running = std::make_shared<std::unique_ptr<http::http_bridge>>();
    return {"http",
            http::http_bridge::command_rows([running] { return running->get(); }),
            [running]() -> result<void> {
                auto scope = http::url_scope::deployment();
                if (!scope) return scope.take_error();
                auto engine = http_engine();
                if (!engine) return fail("the HTTP engine cannot start");
                http::http_bridge::options opts;
                opts.engine = std::move(engine);
                auto made = http::http_bridge::create(std::move(*scope), http::default_cookie_file(), std::move(opts));
                if (!made) return made.take_error();
                *running = std::move(*made);
                return {};
            },
            {},
            [running] {
                if (*running) (*running)->release_page();
            }};
}

// An updater command's row: its reader and handler are the updater's. Without an updater
// (its settings were refused) the reader refuses every call with the reason.
template <class Args>
bridge::command_row updater_row(const char* name, std::shared_ptr<updater::updater> u, std::string failure,
                                result<Args> (updater::updater::*read)(const bridge::call&),
                                void (updater::updater::*run)(Args, bridge::call)) {
    return bridge::command_row::make(
        name, bridge::admits::in("main"), bridge::runs_on::worker,
        [u, failure = std::move(failure), read](const bridge::call& c) -> result<Args> {
            if (!u) return fail(failure);
            return ((*u).*read)(c);
        },
        [u, run](Args a, bridge::call c) { ((*u).*run)(std::move(a), std::move(c)); });
}

service updates() {
    // The updater lives as long as the process: its commands hold it.
    auto settings = updater::deployment_settings();
    settings.current_version = TAVRIN_PROGRAM_VERSION;
    auto engine = http_engine();
    auto made = engine ? updater::updater::create(std::move(settings), std::move(engine))
                       : result<std::unique_ptr<updater::updater>>(fail("the HTTP engine cannot start"));
    std::shared_ptr<updater::updater> u = made ? std::shared_ptr<updater::updater>(std::move(*made)) : nullptr;
    std::string failure = made ? "" : made.message();
    return {"updater",
            [u, failure] {
                using updater::updater;
                bridge::command_rows rows{
                    updater_row("plugin:updater|check", u, failure, &updater::read_check, &updater::check),
                    updater_row("plugin:updater|download", u, failure, &updater::read_download, &updater::download),
                    updater_row("plugin:updater|install", u, failure, &updater::read_install, &updater::install),
                    updater_row("plugin:updater|download_and_install", u, failure, &updater::read_download,
                                &updater::download_and_install),
                };
                rows.push_back(bridge::command_row::make(
                    "plugin:resources|close", bridge::admits::in("main"), bridge::runs_on::ui,
                    [](const bridge::call& c) { return bridge::uint_arg(c, "rid"); },
                    [u](std::uint64_t rid, bridge::call c) {
                        if (u) u->close(rid);
                        c.respond(bridge::json(nullptr));
                    }));
                return rows;
            }(),
            {},
            {}};
}

service logging() {
    return {"logging", {log::log_command()}, log::setup, {}};
}

service notifications(const host_hooks& hooks) {
    // The desktop's service is reached on the first notification, not at start-up: finding it
    // can take seconds (Wine's notification area), and most sessions never notify. Without
    // one the program works on; the page then hears that notifications are not available.
    struct desktop_state {
        std::unique_ptr<notify::notifier> notifier;
        bool tried = false;
    };
    auto desktop = std::make_shared<desktop_state>();
    auto current = [desktop, activated = hooks.notification_activated]() -> notify::notifier* {
        if (!desktop->tried) {
            desktop->tried = true;
            auto made = notify::desktop_notifier(activated);
            if (!made)
                log::warn("notification", "desktop notifications are off: " + made.message());
            else
                desktop->notifier = std::move(*made);
        }
        return desktop->notifier.get();
    };
    return {"notification",
            {notify::notify_command(current)},
            {},
            {},
            {}};
}

}  // namespace

std::vector<service> services_in_order(const host_hooks& hooks) {
    std::vector<service> out;
    out.push_back(shell_open());
    out.push_back(http_bridge());
    out.push_back(updates());
    out.push_back({"process", process::command_rows(hooks.quit), {}, {}});
    out.push_back(logging());
    out.push_back(notifications(hooks));
    return out;
}

}  // namespace tavrin::startup
