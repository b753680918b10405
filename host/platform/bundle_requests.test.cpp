/*
 * Checks the path cutting and both kinds of answer against a small server function that knows two
 * paths and fails for the rest. Headers are compared as finished text, so their order and
 * separators are tested too.
 */
#include "platform/bundle_requests.hpp"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

const std::string origin = "http://tavrin.localhost";

result<bundle::response> serve(std::string_view path) {
    if (path == "/index.html") return bundle::response{{'<', 'p', '>'}, "text/html", "default-src 'self'"};
    if (path == "/assets/app.css") return bundle::response{{'p'}, "text/css", std::nullopt};
    return fail("asset not found: " + std::string(path));
}

TEST(BundleRequests, PathIsCutFromTheOriginWithoutQueryOrFragment) {
    // The fourth address begins with the very characters of the origin, so a plain prefix test
    // would accept it; comparing whole origins gives the empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"http://tavrin.localhost/index.html", "/index.html"},
        {"http://tavrin.localhost/a%20b/c?x=1#top", "/a%20b/c"},
        {"http://tavrin.localhost", ""},
        {"http://tavrin.localhost.evil/index.html", ""},
        {"tavrin://localhost/index.html", ""},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(bundle_path(uri, origin), path) << uri;
}

TEST(BundleRequests, AnswersWithTypeAndPolicyOrAPlainTextReason) {
    // serve compares paths exactly, so a "?x" left on would turn this page into a 404.
    const auto page = answer_bundle_request(serve, origin + "/index.html?x", origin);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(header_lines(page), "Content-Type: text/html\r\nContent-Security-Policy: default-src 'self'");
    EXPECT_EQ(page.body, (std::vector<std::uint8_t>{'<', 'p', '>'}));

    // Without a policy the header is left out, not sent empty.
    EXPECT_EQ(header_lines(answer_bundle_request(serve, origin + "/assets/app.css", origin)), "Content-Type: text/css");

    const auto missing = answer_bundle_request(serve, origin + "/nothing.js", origin);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.reason, "Not Found");
    EXPECT_EQ(header_lines(missing), "Content-Type: text/plain; charset=utf-8");
    EXPECT_EQ(std::string(missing.body.begin(), missing.body.end()), "asset not found: /nothing.js");
}

}  // namespace
}  // namespace tavrin::platform
