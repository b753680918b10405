/*
 * Table-driven GoogleTest checks of outgoing_headers and check_method. One table pairs accepted
 * header lists with the exact list that must go out, the other pairs a single bad header with the
 * exact error text.
 */
#include "http/request_rules.hpp"

#include <gtest/gtest.h>

namespace tavrin::http {
namespace {

// Copying this at namespace scope relies on default_user_agent being constant-initialised from a
// literal. If it needed code at start-up, this line could run before it was set, because the order
// between source files is not fixed.
const std::string ua = std::string(default_user_agent);
const std::string app = "tavrin://localhost";

TEST(RequestRules, AddsAndRemovesHeaders) {
    // Lists are compared in order and with exact spelling, so the rows also fix where additions
    // land: after the page's own headers, as Content-Length, Accept-Encoding, User-Agent, Origin.
    // In the replaced Content-Length row, "7" is erased as a framing header and then "0" is added
    // for the missing body; erasing after adding would lose the "0" too. An empty Origin in a row
    // keeps `app` out of its expected list.
    const struct {
        const char* what;
        const char* method;
        bool has_body;
        header_list given;
        header_list expected;
    } cases[] = {
        {"defaults", "GET", false, {}, {{"User-Agent", ua}, {"Origin", app}}},
        {"order and repeats kept", "GET", false,
         {{"X-A", "1"}, {"x-b", "2"}, {"X-A", "3"}, {"User-Agent", "mine"}, {"origin", "https://o.test"}},
         {{"X-A", "1"}, {"x-b", "2"}, {"X-A", "3"}, {"User-Agent", "mine"}, {"origin", "https://o.test"}}},
        {"empty Origin removed", "GET", false, {{"Origin", ""}}, {{"User-Agent", ua}}},
        {"body-less POST", "POST", false, {}, {{"Content-Length", "0"}, {"User-Agent", ua}, {"Origin", app}}},
        {"body-less PUT", "PUT", false, {{"Origin", ""}}, {{"Content-Length", "0"}, {"User-Agent", ua}}},
        {"POST with a body", "POST", true, {{"Origin", ""}}, {{"User-Agent", ua}}},
        {"PATCH without a body", "PATCH", false, {{"Origin", ""}}, {{"User-Agent", ua}}},
        {"the page's Content-Length replaced", "POST", false, {{"content-length", "7"}, {"Origin", ""}},
         {{"Content-Length", "0"}, {"User-Agent", ua}}},
        {"framing headers dropped", "POST", true,
         {{"Content-Length", "0"}, {"transfer-encoding", "chunked"}, {"Host", "evil.test"}, {"Connection", "close"},
          {"Keep-Alive", "timeout=5"}, {"Upgrade", "h2c"}, {"TE", "trailers"}, {"Trailer", "X"}, {"Expect", "100-continue"},
          {"HTTP2-Settings", "AAA"}, {"Proxy-Authorization", "Basic eDp5"}, {"proxy-connection", "keep-alive"},
          {"X-Kept", "1"}, {"Origin", ""}},
         {{"X-Kept", "1"}, {"User-Agent", ua}}},
        {"names that only start like one kept", "GET", false, {{"Hosts", "1"}, {"Content-Lengths", "2"}, {"Origin", ""}},
         {{"Hosts", "1"}, {"Content-Lengths", "2"}, {"User-Agent", ua}}},
        {"Range asks for identity", "GET", false, {{"range", "bytes=0-9"}, {"Origin", ""}},
         {{"range", "bytes=0-9"}, {"Accept-Encoding", "identity"}, {"User-Agent", ua}}},
        {"tab allowed in a value", "GET", false, {{"X", "a\tb"}, {"Origin", ""}}, {{"X", "a\tb"}, {"User-Agent", ua}}},
    };
    for (const auto& c : cases) {
        auto out = outgoing_headers(c.given, c.method, c.has_body, app);
        // ASSERT leaves the test at a refused row, so *out below is read only when there is a
        // value.
        ASSERT_TRUE(out.ok()) << c.what << ": " << out.message();
        EXPECT_EQ(*out, c.expected) << c.what;
    }
}

TEST(RequestRules, RefusesWhatCouldRewriteTheRequest) {
    // Strings with a NUL inside are built with an explicit length. From a plain literal, "a\0b"
    // would end at "a", which is a valid value, and the row would no longer test anything.
    const struct {
        header h;
        const char* error;
    } cases[] = {
        {{"", "x"}, "invalid HTTP header name"},
        {{"X Y", "x"}, "invalid HTTP header name"},
        {{"X:Y", "x"}, "invalid HTTP header name"},
        {{"X", "a\r\nInjected: 1"}, "failed to parse header value"},
        {{"X", std::string("a\0b", 3)}, "failed to parse header value"},
        {{"X", "a\nb"}, "failed to parse header value"},
        {{"X\r\nInjected", "x"}, "invalid HTTP header name"},
        {{std::string("X\0", 2), "x"}, "invalid HTTP header name"},
        {{"X", "a\x7f"}, "failed to parse header value"},
    };
    for (const auto& c : cases) {
        auto out = outgoing_headers({c.h}, "GET", false, app);
        ASSERT_FALSE(out.ok()) << c.h.first;
        EXPECT_EQ(out.message(), c.error);
    }
    // No list of known methods is kept: PROPFIND passes because it consists of token characters.
    // The long text fails at its first space, and the empty one because a token needs at least one
    // character.
    EXPECT_TRUE(check_method("PROPFIND").ok());
    EXPECT_FALSE(check_method("GET /x HTTP/1.1\r\nHost: y\r\n\r\nGET").ok());
    EXPECT_FALSE(check_method("").ok());
}

}  // namespace
}  // namespace tavrin::http
