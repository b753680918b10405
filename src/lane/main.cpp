// The Chromium lane's windowless host: the program's services, commands and bundle, with
// the Windows backend's portable steps (platform/bundle_requests, platform/message_exchange)
// at the Windows app origin, driven over its standard input and output by the lane's test
// side (e2e/lib/chromium.ts), which stands in for the WebView2 runtime. A test instrument,
// built with the tests and never installed.

#include <glib.h>

#include <csignal>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/events.hpp"
#include "command_table.hpp"
#include "config/app_config.hpp"
#include "config/csp.hpp"
#include "config/local_network.hpp"
#include "context_thread.hpp"
#include "core/paths.hpp"
#include "headless_window.hpp"
#include "lane/frames.hpp"
#include "log/log.hpp"
#include "page_wiring.hpp"
#include "platform/bundle_requests.hpp"
#include "platform/message_exchange.hpp"
#include "platform/navigation.hpp"
#include "services.hpp"
#include "stdio_wire.hpp"

namespace {

using namespace tavrin;

constexpr std::string_view origin = config::webview2_app_origin;

[[noreturn]] void fatal(const std::string& message) {
    std::cerr << "lane host: " << message << std::endl;
    std::exit(101);
}

std::string answer_frame_body(std::uint32_t id, const platform::bundle_answer& answer) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : answer.headers) headers.push_back({name, value});
    std::string body = lane::encode_id(id);
    body += nlohmann::json{{"status", answer.status}, {"reason", answer.reason}, {"headers", headers}}.dump();
    body += '\n';
    body.append(answer.body.begin(), answer.body.end());
    return body;
}

// The runtime's events, as the Windows backend takes them.
struct lane_view {
    platform::page_host& host;
    platform::message_exchange& exchange;
    std::string& shown;

    void take(const lane::frame& frame) {
        if (const auto* request = std::get_if<lane::resource_request>(&frame)) {
            // The test side asks only for the app origin; anything else is nobody's.
            const auto answer = config::origin_of(request->uri) == origin
                                    ? platform::answer_bundle_request(host.serve, request->uri, origin)
                                    : platform::bundle_answer{404, "Not Found", {}, {}};
            lane::write_frame('r', answer_frame_body(request->id, answer));
        } else if (const auto* message = std::get_if<lane::web_message>(&frame)) {
            // No runtime file objects here: a drop is not taken (file drops stay WebKitGTK's).
            (void)exchange.receive({message->source, message->top_frame}, message->text);
        } else if (std::holds_alternative<lane::new_document>(frame)) {
            exchange.new_document();
        } else if (const auto* going = std::get_if<lane::navigation>(&frame)) {
            lane::write_frame('v', lane::encode_id(going->id) + (platform::navigation_allowed(going->uri, origin) ? "1" : "0"));
        } else if (const auto* window = std::get_if<lane::new_window>(&frame)) {
            if (platform::opens_in_browser(window->uri, origin) && host.open_external) host.open_external(window->uri);
        } else if (const auto* address = std::get_if<lane::shown_address>(&frame)) {
            shown = address->uri;
        }
    }
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    if (auto pipes = lane::claim_parent_pipes(); !pipes) fatal(pipes.message());

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    app::event_hub events;
    const auto services = startup::services_in_order({.quit = [loop] { g_main_loop_quit(loop); }, .notification_activated = {}});
    lane::headless_window window([loop] { g_main_loop_quit(loop); });
    auto table = startup::command_table(services, events, [&window] { return &window; }, TAVRIN_PROGRAM_VERSION);
    if (!table) fatal(table.message());
    const bridge::registry commands = std::move(*table);

    auto built = startup::build_context_on_thread();
    if (auto* failure = std::get_if<startup::context_failure>(&built)) fatal(failure->message);
    auto context = std::move(std::get<startup::app_context>(built));
    if (auto data = paths::prepare_user_data_dir(); !data) fatal(data.message());
    for (const auto& s : services)
        if (s.setup)
            if (auto ready = s.setup(); !ready) fatal(ready.message());
    log::info("app", std::string(config::product_name) + " " + TAVRIN_PROGRAM_VERSION + " starting in the Chromium lane");

    auto host = startup::wire_page_host(context, services, commands, events, origin);
    std::string shown;
    platform::page_port port;
    port.source = [&shown] { return std::optional<std::string>(shown); };
    port.post = [](const std::string& line) { lane::write_frame('p', line); };
    platform::message_exchange exchange(std::string(origin), std::move(port), host);
    lane_view view{host, exchange, shown};

    // The browser arguments are the Windows web view's, so the lane runs Chromium as the
    // program would run it for this deployment.
    const nlohmann::json hello{{"origin", origin},
                               {"start", std::string(origin) + "/index.html"},
                               {"scripts", platform::document_scripts(host, origin)},
                               {"browserArguments", config::deployment_browser_arguments()}};
    if (!lane::write_frame('h', hello.dump())) fatal("the test side is gone");
    lane::read_frames_on_thread(
        [&view](std::string payload) {
            auto frame = lane::parse_frame(payload);
            if (!frame) return log::warn("lane", frame.message());
            view.take(*frame);
        },
        [loop](const std::string& why) {
            log::info("lane", why);
            g_main_loop_quit(loop);
        });
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
