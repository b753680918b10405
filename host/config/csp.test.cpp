/*
 * Pins the exact policy text sent to the page, so that a changed directive, source or order shows
 * up as a failed comparison. One test builds a policy from the three service addresses; the others
 * run a policy through the step that adds script digests for one document.
 */
#include "config/csp.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::config::configured_policy;
using tavrin::config::document_policy;

TEST(Policy, ConfiguredPolicyListsDirectivesInOrderWithServiceOrigins) {
    auto p = configured_policy("https://api.example.fr", "https://id.example.fr/",
                               "https://sync.example.fr:8443/path");
    // Addresses are cut down to their origin: the slash after id.example.fr and the /path after
    // port 8443 are gone, while the port stays. The third address also yields a wss source beside
    // its https one.
    EXPECT_EQ(p.text(),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
              "'unsafe-inline'; connect-src 'self' ipc: http://ipc.localhost "
              "https://api.example.fr https://id.example.fr https://sync.example.fr:8443 "
              "wss://sync.example.fr:8443 http://localhost:8080 http://localhost:8081");
}

TEST(Policy, DocumentPolicyAddsScriptAndInlineDigestsOnce) {
    auto p = configured_policy("http://a", "http://b", "http://c");
    std::string_view scripts[] = {"'sha256-AAA'", "'sha256-BBB'"};
    // 'sha256-BBB' is in both lists on purpose: it must come out once, at its first place.
    std::string_view inline_scripts[] = {"'sha256-BBB'", "'sha256-CCC'"};
    const auto text = document_policy(p, scripts, inline_scripts);
    EXPECT_NE(text.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA' 'sha256-BBB' "
                        "'sha256-CCC'; style-src"),
              std::string::npos)
        << text;
}

TEST(Policy, SelfIsAddedToScriptSrcWhenMissing) {
    tavrin::config::policy p{{{"default-src", {"'none'"}}, {"script-src", {"'wasm-unsafe-eval'"}}}};
    // Even with no digests to add, 'self' goes after the sources already there, and default-src
    // keeps its 'none'.
    EXPECT_EQ(document_policy(p, {}, {}),
              "default-src 'none'; script-src 'wasm-unsafe-eval' 'self'");
}

}  // namespace
