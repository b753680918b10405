/*
 * Pins the exact wording of the policies that configured_policy and document_policy build: the
 * order of directives, the order of sources within them and the dropping of repeats. Expectations
 * are literal text or ordered lists, so a reordering fails here even where a browser would see no
 * difference. Each test builds its own policies and shares no state with the others.
 */
#include "config/csp.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::config::configured_policy;
using tavrin::config::document_policy;

TEST(Policy, ConfiguredPolicyListsDirectivesInOrderWithServiceOrigins) {
    // The trailing slash and "/path" are there to be cut by origin_of, while the port must
    // survive, also in the wss form.
    auto p = configured_policy("https://api.example.fr", "https://id.example.fr/",
                               "https://sync.example.fr:8443/path");
    EXPECT_EQ(p.text(),
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
              "'unsafe-inline'; connect-src 'self' "
              "https://api.example.fr https://id.example.fr https://sync.example.fr:8443 "
              "wss://sync.example.fr:8443");
}

// connect-src holds the deployment's origins and nothing else: a local listener is reachable
// only when the deployment itself names it.
TEST(Policy, ConnectSourcesAreOnlyTheDeploymentsOrigins) {
    const auto connect_sources = [](const tavrin::config::policy& p) {
        for (const auto& [name, sources] : p.directives)
            if (name == "connect-src") return sources;
        // An absent directive yields an empty list, which fails every case below because each
        // expects at least 'self'.
        return std::vector<std::string>{};
    };
    // In the second case both 8080 URLs reduce to one origin, which add_source keeps once: four
    // sources, not five.
    const struct {
        const char* api;
        const char* kratos;
        const char* sync;
        std::vector<std::string> expected;
    } cases[] = {
        {"https://api.example.fr/v1", "https://id.example.fr", "https://sync.example.fr",
         {"'self'", "https://api.example.fr", "https://id.example.fr", "https://sync.example.fr", "wss://sync.example.fr"}},
        {"http://localhost:8080", "http://localhost:8080/id", "http://localhost:8081",
         {"'self'", "http://localhost:8080", "http://localhost:8081", "ws://localhost:8081"}},
        {"http://127.0.0.1:8470", "http://127.0.0.1:8471", "http://127.0.0.1:8472",
         {"'self'", "http://127.0.0.1:8470", "http://127.0.0.1:8471", "http://127.0.0.1:8472", "ws://127.0.0.1:8472"}},
    };
    for (const auto& c : cases) EXPECT_EQ(connect_sources(configured_policy(c.api, c.kratos, c.sync)), c.expected) << c.api;
}

TEST(Policy, DocumentPolicyAddsScriptAndInlineDigestsOnce) {
    auto p = configured_policy("http://a", "http://b", "http://c");
    std::string_view scripts[] = {"'sha256-AAA'", "'sha256-BBB'"};
    std::string_view inline_scripts[] = {"'sha256-BBB'", "'sha256-CCC'"};
    const auto text = document_policy(p, scripts, inline_scripts);
    // The closing "; style-src" proves that nothing follows CCC, so the repeated BBB was not
    // appended again.
    EXPECT_NE(text.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA' 'sha256-BBB' "
                        "'sha256-CCC'; style-src"),
              std::string::npos)
        << text;
}

TEST(Policy, SelfIsAddedToScriptSrcWhenMissing) {
    // 'self' lands last because add_source appends to the existing sources.
    tavrin::config::policy p{{{"default-src", {"'none'"}}, {"script-src", {"'wasm-unsafe-eval'"}}}};
    EXPECT_EQ(document_policy(p, {}, {}),
              "default-src 'none'; script-src 'wasm-unsafe-eval' 'self'");
}

}  // namespace
