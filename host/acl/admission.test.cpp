/*
 * Checks admission against a small registry holding each kind of entry: own, admitted, refused,
 * and admitted without a handler. The cases vary the command, the origin and the window label one
 * at a time from a main page that is let through, and compare the exact refusal text. A second
 * test swaps the app origin passed in, and the last one exercises the glob matcher alone.
 */
#include "acl/admission.hpp"

#include <gtest/gtest.h>

#include "config/app_config.hpp"

namespace {

using tavrin::bridge::caller;
using namespace tavrin::bridge;

// The handler does nothing because admit only tests that one is present and never runs it.
// plugin:tray|new is given none, which leads to the "not available in this host" refusal.
registry known() {
    auto noop = [](call) {};
    return registry::make({
                              own("load_db_key", noop, runs_on::worker),
                              admitted("plugin:process|restart", "main", noop),
                              refused("plugin:process|exit"),
                              admitted("plugin:window|minimize", "main", noop),
                              refused("plugin:window|set_size"),
                              admitted("plugin:http|fetch", "main", noop, runs_on::worker),
                              admitted("plugin:tray|new", "main"),
                          })
        .value();
}

// Must stay above main_page, which is built from it: globals in one file are initialized in order
// of definition.
const std::string app_origin(tavrin::config::app_origin);
const caller main_page{"main", app_origin + "/index.html", app_origin};

TEST(Admission, Cases) {
    // Each of these two callers differs from main_page in one respect, origin or window label, so
    // a refusal can be traced to that check.
    const caller other_origin{"main", "http://evil.example/", "http://evil.example"};
    const caller other_window{"second", app_origin + "/", app_origin};
    struct row {
        const char* command;
        caller from;
        const char* refusal;  // nullptr: admitted
    };
    const row cases[] = {
        {"plugin:process|restart", main_page, nullptr},
        {"plugin:process|exit", main_page, "Command plugin:process|exit not allowed by ACL"},
        {"plugin:window|minimize", main_page, nullptr},
        {"plugin:window|set_size", main_page, "Command plugin:window|set_size not allowed by ACL"},
        {"load_db_key", main_page, nullptr},
        {"load_db_key", other_origin, "Command load_db_key not allowed by ACL"},
        {"load_db_key", other_window, "Command load_db_key not allowed by ACL"},
        {"plugin:http|fetch", other_origin, "Command plugin:http|fetch not allowed by ACL"},
        {"plugin:http|fetch", other_window, "Command plugin:http|fetch not allowed by ACL"},
        {"plugin:made|up", main_page, "Command plugin:made|up not found"},
        {"store_db_key", main_page, "Command store_db_key not found"},
        {"plugin:tray|new", main_page, "Command plugin:tray|new is not available in this host"},
    };
    const auto r = known();
    for (const auto& c : cases) {
        auto verdict = tavrin::acl::admit(r, c.command, c.from, app_origin);
        if (c.refusal) {
            // ASSERT rather than EXPECT: a wrong admission ends the test before message() is asked
            // of a verdict that holds no refusal.
            ASSERT_FALSE(verdict.ok()) << c.command;
            EXPECT_EQ(verdict.message(), c.refusal);
        } else {
            EXPECT_TRUE(verdict.ok()) << c.command << ": " << verdict.message();
        }
    }
}

TEST(Admission, TakesTheAppOriginItIsGiven) {
    // Each web view's origin admits its own pages only: the origin is not built in.
    const std::string webkit = "tavrin://localhost", webview2 = "http://tavrin.localhost";
    const caller webkit_page{"main", webkit + "/index.html", webkit};
    const caller webview2_page{"main", webview2 + "/index.html", webview2};
    const auto r = known();
    // One own command and one service command, since admit takes a different branch for each; both
    // must compare the caller with the origin passed in.
    for (const char* command : {"load_db_key", "plugin:process|restart"}) {
        EXPECT_TRUE(tavrin::acl::admit(r, command, webview2_page, webview2).ok()) << command;
        EXPECT_FALSE(tavrin::acl::admit(r, command, webkit_page, webview2).ok()) << command;
        EXPECT_TRUE(tavrin::acl::admit(r, command, webkit_page, webkit).ok()) << command;
        EXPECT_FALSE(tavrin::acl::admit(r, command, webview2_page, webkit).ok()) << command;
    }
}

TEST(Glob, Matching) {
    using tavrin::acl::glob_match;
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_TRUE(glob_match("ma*", "main"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("m?in", "main"));
    // '?' consumes exactly one character: here it takes the 'i', then the pattern's 'i' meets 'n'
    // and there is no star to fall back on.
    EXPECT_FALSE(glob_match("m?in", "min"));
}

}  // namespace
