// tavrin-selfcheck.exe: for the first run on a Windows machine with the WebView2 runtime.
// It opens the product's window and web view (same settings, bundle, bridge and rules,
// same profile), runs a fixed list of probes in the page, starts the web view a second
// time on the same profile to see what IndexedDB kept, and writes a plain report.
// Not part of the installed product.
//
// usage: tavrin-selfcheck.exe [report file] [--figures EMAIL PASSWORD]
//   report file: default tavrin-selfcheck-report.txt
//   --figures: then signs EMAIL in against the deployment's services (the sandbox started on
//   that machine, with the benchmark's organisation) and reports the Chromium lane's figures
//   (selfcheck_figures.hpp); the profile must hold no session.
// Exit status: 0 every probe passed, 1 some failed, 2 no web view could be made.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <variant>

#include "bridge/dispatch.hpp"
#include "bridge/message.hpp"
#include "config/app_config.hpp"
#include "context_thread.hpp"
#include "core/ui_thread.hpp"
#include "platform/windows.window.hpp"
#include "selfcheck_figures.hpp"
#include "selfcheck_probes.hpp"

namespace {

using namespace tavrin;

std::function<void()> on_timeout;

struct findings {
    std::vector<std::string> lines;
    bool failed = false;
    int worker_fetches = 0;
    std::vector<std::string> opened;
    std::vector<std::string> refused_calls;
    int documents = 0;
    bool reported = false;
};

std::string random_value() {
    std::random_device random;
    return "kept-" + std::to_string(random()) + "-" + std::to_string(random());
}

result<bridge::page_reply> answer(const bridge::envelope& call, int phase, const std::string& value, findings& found,
                                  platform::main_window* window) {
    if (call.command == "selfcheck|phase") return bridge::reply_for({{"phase", phase}, {"value", value}});
    if (call.command == "selfcheck|echo") return bridge::reply_for(call.args);
    if (call.command == "selfcheck|bytes" && call.args.contains("bytes")) return bridge::reply_for(call.args["bytes"]);
    if (call.command == "selfcheck|report") {
        const auto& results = call.args.value("results", bridge::json::array());
        for (const auto& r : results) {
            const bool ok = r.value("ok", false);
            found.failed = found.failed || !ok;
            found.lines.push_back(std::string(ok ? "  ok    " : "  FAIL  ") + r.value("name", std::string("?")) + ": " +
                                  r.value("detail", std::string()));
        }
        found.reported = true;
        // Not inside the web view's own event: the window goes once this call has returned.
        run_on_ui([window] { window->quit(); });
        return bridge::reply_for(nullptr);
    }
    found.refused_calls.push_back(call.command);
    return fail("not answered by the self-check: " + call.command);
}

// One start of the window and web view; false when none could be made.
bool run_phase(int phase, const std::string& value, startup::app_context& context, findings& found) {
    platform::main_window* window = nullptr;
    platform::page_host host;
    host.serve = [&context, &found](std::string_view path) -> result<bundle::response> {
        if (path == selfcheck::worker_path) {
            const auto script = selfcheck::worker_script();
            return bundle::response{{script.begin(), script.end()}, "text/javascript", std::nullopt};
        }
        if (path == selfcheck::worker_fetch_path) {
            ++found.worker_fetches;
            return bundle::response{{'p', 'o', 'n', 'g'}, "text/plain", std::nullopt};
        }
        return context.assets->serve(path);
    };
    host.page_scripts = {std::string(selfcheck::page_probes())};
    host.on_message = [&](std::string_view message, bridge::attached_bytes attached, const bridge::caller&,
                          bridge::page_answer reply, bridge::channel_sender) {
        auto call = bridge::parse_message(message, std::move(attached));
        if (!call) return reply(call.take_error());
        reply(answer(*call, phase, value, found, window));
    };
    host.on_new_document = [&found] { ++found.documents; };
    host.open_external = [&found](const std::string& url) { found.opened.push_back(url); };

    auto made = platform::create_main_window(config::main_window, std::move(host), platform::installed_environment());
    if (!made) {
        found.lines.push_back("  FAIL  web view: " + made.message());
        found.failed = true;
        return false;
    }
    window = made->get();
    on_timeout = [window, &found] {
        found.lines.push_back("  FAIL  the page did not report within 90 s");
        found.failed = true;
        window->quit();
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (on_timeout) on_timeout();
    });
    window->run();
    ::KillTimer(nullptr, timer);
    on_timeout = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string report_file = "tavrin-selfcheck-report.txt";
    std::optional<std::pair<std::string, std::string>> figures_user;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--figures" && i + 2 < argc) {
            figures_user = std::pair<std::string, std::string>(argv[i + 1], argv[i + 2]);
            i += 2;
        } else {
            report_file = argv[i];
        }
    }
    findings found;
    found.lines.push_back("TAVRIN self-check " TAVRIN_PROGRAM_VERSION);
    found.lines.push_back("app origin " + std::string(config::app_origin));

    auto built = startup::build_context_on_thread();
    if (auto* failure = std::get_if<startup::context_failure>(&built)) {
        std::cerr << "building the application context failed: " << failure->message << std::endl;
        return 2;
    }
    auto context = std::move(std::get<startup::app_context>(built));
    int argc_copy = argc;
    if (!platform::init_toolkit(argc_copy, argv)) return 2;

    const std::string value = random_value();
    bool made = true;
    for (int phase = 1; phase <= 2 && made; ++phase) {
        found.lines.push_back("phase " + std::to_string(phase) + (phase == 1 ? " (probes)" : " (a new environment on the same profile)"));
        made = run_phase(phase, value, context, found);
        if (made && !found.reported) {
            found.lines.push_back("  FAIL  no report from the page");
            found.failed = true;
        }
        found.reported = false;
    }
    if (made && figures_user) {
        found.lines.push_back("figures (the Chromium lane's benchmark, bench/engines, measures the same)");
        const auto figures = selfcheck::run_figures(context, figures_user->first, figures_user->second);
        found.lines.insert(found.lines.end(), figures.lines.begin(), figures.lines.end());
        found.failed = found.failed || figures.failed;
    }
    found.lines.push_back("host side:");
    found.lines.push_back("  worker requests that reached the resource filter: " + std::to_string(found.worker_fetches));
    found.lines.push_back("  new documents: " + std::to_string(found.documents));
    std::string opened;
    for (const auto& url : found.opened) opened += " " + url;
    found.lines.push_back("  new windows handed to the browser scope:" + (opened.empty() ? std::string(" none") : opened));
    std::string refused;
    for (const auto& command : found.refused_calls) refused += " " + command;
    found.lines.push_back("  the bundle's own calls left unanswered:" + (refused.empty() ? std::string(" none") : refused));

    std::ostringstream text;
    for (const auto& line : found.lines) text << line << "\n";
    std::ofstream(report_file, std::ios::binary) << text.str();
    std::cout << text.str() << "report: " << report_file << std::endl;
    if (!made) return 2;
    return found.failed ? 1 : 0;
}
