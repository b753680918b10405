/*
 * Feeds tables of addresses to the two navigation decisions and prints the address when a row
 * fails. The first table is rebuilt for each app origin, so its look-alike rows derive from the
 * origin under test.
 */
#include "platform/navigation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "config/app_config.hpp"

namespace tavrin::platform {
namespace {

TEST(Navigation, StaysOnTheAppOriginOrABlankPage) {
    for (const std::string& app : {std::string(config::app_origin), std::string(config::webview2_app_origin)}) {
        struct navigation_case {
            std::string uri;
            bool allowed;
        };
        // In the look-alike rows the host gets a suffix, a port, or becomes mere user information
        // before the @, where evil.example is the real host.
        const navigation_case cases[] = {
            {app + "/index.html", true},
            {app + "/rental/leases?x=1#top", true},
            {app, true},
            {"about:blank", true},
            {"about:blank#x", false},
            {"https://example.com/", false},
            {"http://localhost:1420/", false},
            {"file:///C:/Windows/win.ini", false},
            {"javascript:alert(1)", false},
            {app + ".evil/", false},
            {app + ":8080/", false},
            {app + "@evil.example/", false},
            {"", false},
        };
        for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri, app), c.allowed) << c.uri;
    }
    // The one-argument form fills in config::app_origin.
    EXPECT_TRUE(navigation_allowed(std::string(config::app_origin) + "/"));
}

TEST(Navigation, OnlyHttpAndHttpsOffTheAppOriginGoToTheBrowser) {
    const std::string app(config::app_origin);
    struct browser_case {
        std::string uri;
        bool opens;
    };
    // The .evil row is plain http with an origin other than the app's, so it opens; the app's own
    // pages and the other schemes do not.
    const browser_case cases[] = {
        {"https://example.com/doc.pdf", true},
        {"http://example.com/", true},
        {"http://tavrin.localhost.evil/", true},
        {app + "/#/feed", false},
        {app + "/index.html", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(opens_in_browser(c.uri), c.opens) << c.uri;
}

}  // namespace
}  // namespace tavrin::platform
