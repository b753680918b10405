/*
 * Turns a request address into the bundle's answer: the address is cut to a path, the path goes to
 * the caller's server function, and its success or failure becomes a status, headers and a body,
 * with the headers then joined into one text on request.
 */
#include "platform/bundle_requests.hpp"

#include "config/csp.hpp"

namespace tavrin::platform {

std::string bundle_path(std::string_view uri, std::string_view app_origin) {
    if (config::origin_of(uri) != app_origin) return {};
    auto rest = uri.substr(app_origin.size());
    // With neither mark present find_first_of gives npos and the whole rest is kept;
    // "/a%20b/c?x=1#top" becomes "/a%20b/c".
    rest = rest.substr(0, rest.find_first_of("?#"));
    return std::string(rest);
}

bundle_answer served_answer(bundle::response served) {
    bundle_answer out;
    out.headers.emplace_back("Content-Type", served.mime);
    if (served.policy) out.headers.emplace_back("Content-Security-Policy", *served.policy);
    out.body = std::move(served.body);
    return out;
}

bundle_answer answer_bundle_request(const bundle_server& serve, std::string_view uri, std::string_view app_origin) {
    auto answer = serve(bundle_path(uri, app_origin));
    if (answer) return served_answer(std::move(*answer));
    bundle_answer out;
    // As on Linux, the load fails with the reason; here as a plain-text 404.
    out.status = 404;
    out.reason = "Not Found";
    out.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    const std::string message = answer.message();
    out.body.assign(message.begin(), message.end());
    return out;
}

std::string header_lines(const bundle_answer& answer) {
    std::string text;
    for (const auto& [name, value] : answer.headers) {
        // The break goes before each line but the first, so the text does not end in CRLF.
        if (!text.empty()) text += "\r\n";
        text += name + ": " + value;
    }
    return text;
}

}  // namespace tavrin::platform
