#pragma once
// A request the web view hands to the host for the app origin (WebView2's
// WebResourceRequested, the Chromium lane's interception), and the answer it gets: the
// bundle's body with its type and policy, or a plain-text 404 saying why. A request the host
// left unanswered would go to the network, and the app origin's name resolves to loopback,
// so every request under the origin gets an answer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bundle/serve.hpp"
#include "core/result.hpp"

namespace tavrin::platform {

struct bundle_answer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

using bundle_server = std::function<result<bundle::response>(std::string_view path)>;

// The path part of an address on `app_origin`, as the bundle takes it (still percent-encoded,
// without query or fragment); empty when the address is not on that origin.
std::string bundle_path(std::string_view uri, std::string_view app_origin);

// The bundle's answer as the web view sends it: the body with its type and policy.
bundle_answer served_answer(bundle::response served);

// The answer to a request for `uri`, which must be on `app_origin`.
bundle_answer answer_bundle_request(const bundle_server& serve, std::string_view uri, std::string_view app_origin);

// The headers as one text of "Name: value" lines joined by CRLF, as CreateWebResourceResponse takes them.
std::string header_lines(const bundle_answer& answer);

}  // namespace tavrin::platform
