/*
 * Measures one signed-in session in a window of its own and turns the outcome into report lines.
 * Services and commands are set up first, then the page host gets the sign-in script and a message
 * handler that keeps the page's report, and the window's loop runs until the report, the timer or
 * a closed window ends it. The handler, the timer function and the quit service all reach the
 * locals of run_figures by reference, so they are of use only while it is running.
 */
#include "selfcheck_figures.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/events.hpp"
#include "bridge/message.hpp"
#include "command_table.hpp"
#include "config/app_config.hpp"
#include "core/paths.hpp"
#include "core/ui_thread.hpp"
#include "page_wiring.hpp"
#include "platform/windows.window.hpp"
#include "services.hpp"

namespace tavrin::selfcheck {
namespace {

constexpr UINT figures_time_limit_ms = 15 * 60 * 1000;
// SetTimer takes a plain function with no context, so its callback reaches the locals of the
// current run through this variable. It holds one run at a time and is emptied once the loop has
// ended.
std::function<void()> on_figures_timeout;

// A missing figure arrives here as null and reads "-1.00 s", which no real measurement gives; 1234
// reads "1.23 s".
std::string seconds(const bridge::json& ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", ms.is_number() ? ms.get<double>() / 1000.0 : -1.0);
    return text;
}

// An "error" key wins over everything else and gives a single FAIL line. The argument has to be a
// JSON object, since value() throws on other types.
std::vector<std::string> describe(const bridge::json& figures) {
    if (figures.contains("error")) return {"  FAIL  figures: " + figures.value("error", std::string("?"))};
    std::vector<double> openings;
    for (const auto& o : figures.value("feedOpeningMs", bridge::json::array()))
        if (o.is_number()) openings.push_back(o.get<double>());
    std::sort(openings.begin(), openings.end());
    char median[32] = "none";
    // Takes the lower middle value without averaging: five openings give index 2, the third; four
    // give index 1, the second.
    if (!openings.empty()) std::snprintf(median, sizeof median, "%.1f ms", openings[(openings.size() - 1) / 2]);
    return {
        "  ok    sign-in: " + seconds(figures.value("signInMs", bridge::json())) + " from the submit to the signed-in layout",
        "  ok    first sync: the status bar said \"Connecté\" for good " + seconds(figures.value("firstSyncMs", bridge::json())) +
            " after the signed-in layout (bench/engines: \"said Connecté for good\")",
        "  ok    feed: " + std::to_string(figures.value("feedItems", 0)) + " rows listed; opened again " +
            std::to_string(openings.size()) + " times, median " + median + " (bench/engines: \"feed opened again\")",
    };
}

}  // namespace

figures_report run_figures(startup::app_context& context, std::string_view email, std::string_view password) {
    figures_report out;
    // Null before the window exists and again after its loop, which makes a quit at those times do
    // nothing. The lambdas below capture the variable itself, so they see the window once it is
    // made.
    platform::main_window* window = nullptr;
    app::event_hub events;
    const auto services = startup::services_in_order({.quit = [&window] {
                                                          if (window) window->quit();
                                                      },
                                                      .notification_activated = {}});
    auto table = startup::command_table(services, events, [&window]() -> platform::window_ops* { return window; },
                                        TAVRIN_PROGRAM_VERSION);
    if (!table) return {{"  FAIL  figures: " + table.message()}, true};
    const bridge::registry commands = std::move(*table);
    if (auto data = paths::prepare_user_data_dir(); !data) return {{"  FAIL  figures: " + data.message()}, true};
    for (const auto& s : services)
        if (s.setup)
            if (auto ready = s.setup(); !ready) return {{"  FAIL  figures: " + ready.message()}, true};

    auto host = startup::wire_page_host(context, services, commands, events, config::app_origin);
    host.page_scripts.push_back(figures_probe(email, password));
    std::optional<bridge::json> figures;
    // The page's report is the self-check's; every other call goes through the program's dispatch.
    host.on_message = [&figures, &window, dispatch = host.on_message](std::string_view message, bridge::attached_bytes attached,
                                                                     const bridge::caller& from, bridge::page_answer answer,
                                                                     bridge::channel_sender emit) {
        // The text search spares other messages a second parse. The parsed command decides,
        // because the same text may stand in another command's arguments; such a message still
        // goes to dispatch.
        if (message.find("selfcheck|figures") != std::string_view::npos)
            if (auto call = bridge::parse_message(message); call && call->command == "selfcheck|figures") {
                figures = call->args;
                answer(bridge::reply_for(nullptr));
                run_on_ui([&window] {
                    if (window) window->quit();
                });
                return;
            }
        dispatch(message, std::move(attached), from, std::move(answer), std::move(emit));
    };

    auto made = platform::create_main_window(config::main_window, std::move(host), platform::installed_environment());
    if (!made) return {{"  FAIL  figures: web view: " + made.message()}, true};
    window = made->get();
    on_figures_timeout = [&window, &out] {
        out.lines.push_back("  FAIL  figures: no figures within 15 minutes");
        out.failed = true;
        if (window) window->quit();
    };
    // With no window the system picks the timer's id, which KillTimer needs later. The callback is
    // called from this thread's message loop, so it can fire only while messages are pumped.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, figures_time_limit_ms, [](HWND, UINT, UINT_PTR, DWORD) {
        if (on_figures_timeout) on_figures_timeout();
    });
    window->run();
    ::KillTimer(nullptr, timer);
    on_figures_timeout = nullptr;
    window = nullptr;
    if (figures) {
        auto lines = describe(*figures);
        // Keeps an earlier timeout as a failure even when figures came in as well; the report then
        // holds both the timeout line and the figures.
        out.failed = out.failed || figures->contains("error");
        out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    } else if (out.lines.empty()) {
        out.lines.push_back("  FAIL  figures: the window closed before the page reported");
        out.failed = true;
    }
    return out;
}

}  // namespace tavrin::selfcheck
