/*
 * Runs JSON arguments through the readers as a page's check command would send them, and compares
 * the values or refusals that come back. The tables pair accepted values with refused ones just
 * past a limit. Most refusals are compared as whole messages, so a change of wording in the
 * readers, or in the argument errors they build on, shows up here.
 */
#include "updater/update_args.hpp"

#include <gtest/gtest.h>

namespace tavrin::updater {
namespace {

using bridge::json;

// The command name matters because the argument errors quote it.
bridge::call check_call(json args) {
    bridge::call c;
    c.command = "plugin:updater|check";
    c.args = std::move(args);
    return c;
}

// Made once and kept for the whole run, so the returned reference stays valid. The endpoint has a
// path, yet proxies without it are admitted below: the origin is what counts.
const http::url_scope& endpoint_scope() {
    static const auto scope = http::url_scope::from_origins({"https://updates.example.fr/tavrin-downloads/latest/update.json"});
    return scope.value();
}

// Names differ by their number, and "X-0" to "X-9" take 3 bytes. Two headers therefore come to 2 ×
// (3 + value_size) bytes, which the size cases below rely on.
json headers_of(std::size_t count, std::size_t value_size) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back({"X-" + std::to_string(i), std::string(value_size, 'v')});
    return list;
}

TEST(UpdateArgs, RequestOptionsTheClientNeverSendsAreBounded) {
    // The header sizes meet the limit exactly: values of 8189 bytes give 2 × 8192 = 16384,
    // accepted, and values of 8192 give 16390, refused. The 33 short headers are far below that
    // size, so the count alone refuses them. The largest 64-bit time limit would become -1 if made
    // signed before the comparison, and slip under the maximum. Port 443 is the https default and
    // thus the same origin, while the ".evil.test" host would pass a mere prefix comparison.
    const struct {
        json args;
        const char* outcome;  // "" when accepted, else the whole refusal
    } cases[] = {
        {json::object(), ""},
        {{{"proxy", nullptr}, {"timeout", nullptr}, {"headers", nullptr}}, ""},
        {{{"proxy", "https://updates.example.fr"}}, ""},
        {{{"proxy", "https://updates.example.fr:443/"}}, ""},
        {{{"proxy", "http://updates.example.fr"}}, "proxy not allowed on the configured scope: http://updates.example.fr"},
        {{{"proxy", "https://updates.example.fr:8443"}},
         "proxy not allowed on the configured scope: https://updates.example.fr:8443"},
        {{{"proxy", "socks5h://127.0.0.1:9050"}}, "proxy not allowed on the configured scope: socks5h://127.0.0.1:9050"},
        {{{"proxy", "127.0.0.1:8080"}}, "proxy not allowed on the configured scope: 127.0.0.1:8080"},
        {{{"proxy", "https://updates.example.fr.evil.test"}},
         "proxy not allowed on the configured scope: https://updates.example.fr.evil.test"},
        {{{"proxy", 5}}, "invalid args `proxy` for command `plugin:updater|check`: invalid type: integer `5`, expected a string"},
        {{{"timeout", 1}}, ""},
        {{{"timeout", 3'600'000}}, ""},
        {{{"timeout", 0}},
         "invalid args `timeout` for command `plugin:updater|check`: the time limit must be between 1 and 3600000 ms"},
        {{{"timeout", 3'600'001}},
         "invalid args `timeout` for command `plugin:updater|check`: the time limit must be between 1 and 3600000 ms"},
        {{{"timeout", 18446744073709551615u}},
         "invalid args `timeout` for command `plugin:updater|check`: the time limit must be between 1 and 3600000 ms"},
        {{{"headers", headers_of(max_page_headers, 8)}}, ""},
        {{{"headers", headers_of(max_page_headers + 1, 8)}},
         "invalid args `headers` for command `plugin:updater|check`: more than 32 headers"},
        {{{"headers", headers_of(2, max_page_header_bytes / 2 - 3)}}, ""},
        {{{"headers", headers_of(2, max_page_header_bytes / 2)}},
         "invalid args `headers` for command `plugin:updater|check`: more than 16384 bytes of headers"},
    };
    for (const auto& c : cases) {
        const auto options = read_request_options(check_call(c.args), endpoint_scope());
        const std::string outcome = c.outcome;
        if (outcome.empty()) {
            // The dump is cut to 200 characters because the header cases run to thousands.
            EXPECT_TRUE(options.ok()) << c.args.dump().substr(0, 200) << ": " << options.message();
        } else {
            ASSERT_FALSE(options.ok()) << c.args.dump().substr(0, 200);
            EXPECT_EQ(options.message(), outcome);
        }
    }
}

TEST(UpdateArgs, AdmittedProxyIsTheCheckedText) {
    // Capitals in the scheme and host do not keep the proxy out of the scope. The scheme comes
    // back in lower case and a "/" is added, while the host keeps its letters.
    const auto options = read_request_options(check_call({{"proxy", "HTTPS://Updates.Example.FR"}}), endpoint_scope());
    ASSERT_TRUE(options.ok()) << options.message();
    // Written as libcurl normalised it, which is the text the scope admitted.
    EXPECT_EQ(options->proxy, "https://Updates.Example.FR/");
}

TEST(UpdateArgs, OnlyTheKnownTargetsAreSearched) {
    const std::vector<std::string> known = {"windows-x86_64-msi", "windows-x86_64"};
    // An empty list can stand for a refusal because `known` has entries, so an accepted call
    // yields at least one name. The "nsis" name fits this system and processor but is not in
    // `known`; the empty name is present and unknown, so it is refused, unlike null.
    const struct {
        json args;
        std::vector<std::string> searched;  // empty: refused
    } cases[] = {
        {json::object(), known},
        {{{"target", nullptr}}, known},
        {{{"target", "windows-x86_64-msi"}}, {"windows-x86_64-msi"}},
        {{{"target", "windows-x86_64"}}, {"windows-x86_64"}},
        {{{"target", "windows-x86_64-nsis"}}, {}},
        {{{"target", "linux-x86_64"}}, {}},
        {{{"target", ""}}, {}},
        {{{"target", 3}}, {}},
    };
    for (const auto& c : cases) {
        const auto targets = read_targets(check_call(c.args), known);
        if (c.searched.empty()) {
            EXPECT_FALSE(targets.ok()) << c.args.dump();
        } else {
            ASSERT_TRUE(targets.ok()) << c.args.dump() << ": " << targets.message();
            EXPECT_EQ(*targets, c.searched);
        }
    }
    // The table shows only that a name is refused; this also pins the message, which repeats the
    // name asked for.
    EXPECT_EQ(read_targets(check_call({{"target", "windows-x86_64-nsis"}}), known).message(),
              "invalid args `target` for command `plugin:updater|check`: unknown updater target `windows-x86_64-nsis`");
}

TEST(UpdateArgs, DowngradesAreRefused) {
    // Absent, false and null all mean the same here: no downgrade is asked for.
    for (const json& args : {json::object(), json{{"allowDowngrades", false}}, json{{"allowDowngrades", nullptr}}})
        EXPECT_TRUE(refuse_downgrades(check_call(args)).ok()) << args.dump();
    EXPECT_EQ(refuse_downgrades(check_call({{"allowDowngrades", true}})).message(),
              "invalid args `allowDowngrades` for command `plugin:updater|check`: downgrades are not allowed");
    // A text is refused for its type, not read as a yes or a no.
    EXPECT_FALSE(refuse_downgrades(check_call({{"allowDowngrades", "yes"}})).ok());
}

}  // namespace
}  // namespace tavrin::updater
