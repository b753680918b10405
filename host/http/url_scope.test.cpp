/*
 * Checks which URLs an origin scope, a folder scope and the deployment scope admit, and how a
 * redirect's Location is resolved. The scope tests send each URL through `parse_url` before
 * `allows`, so they cover the parser's normalization together with the comparison. They work on
 * text alone and need no server.
 */
#include "http/url_scope.hpp"

#include <gtest/gtest.h>

#include <deployment.hpp>

namespace tavrin::http {
namespace {

TEST(UrlScope, AdmitsSameSchemeHostAndPortOnly) {
    auto scope = url_scope::from_origins({"https://api.example.com", "http://127.0.0.1:8470"});
    ASSERT_TRUE(scope.ok()) << scope.message();
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.example.com/api/v1/items?status=open&x=1", true},
        {"https://api.example.com:443/", true},  // the default port written out
        {"https://API.Example.com/x", true},     // host names are case-insensitive
        {"http://127.0.0.1:8470", true},
        {"http://api.example.com/api/v1/items", false},  // same host over http
        {"https://api.example.com:8443/", false},
        {"https://api.example.com.evil.test/", false},
        {"https://evil.test/?https://api.example.com/", false},
        {"https://api.example.com@evil.test/", false},  // user info, not the host
        {"http://127.0.0.1:8471/", false},
        {"http://localhost:8470/", false},  // exact host name, no resolution
    };
    for (const auto& c : cases) {
        auto parts = parse_url(c.url);
        // The assertion stops the test before a failed result is dereferenced, while the
        // expectation below lets the remaining cases run after a mismatch.
        ASSERT_TRUE(parts.ok()) << c.url << ": " << parts.message();
        EXPECT_EQ(scope->allows(*parts), c.allowed) << c.url;
    }
}

// The refusals come from different steps. "/tavrin-downloads/../api/v1" is already "/api/v1" when
// compared, so the prefix fails; "/tavrin-downloads" lacks the final slash of the folder;
// "..%5capi" keeps the prefix, as it is no dot segment, and is refused for its encoded backslash.
TEST(UrlScope, FolderScopesAdmitTheirFolderOnly) {
    auto scope = url_scope::from_folders({"https://dl.example.com/tavrin-downloads/"});
    ASSERT_TRUE(scope.ok()) << scope.message();
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://dl.example.com/tavrin-downloads/latest/update.json", true},
        {"https://dl.example.com:443/tavrin-downloads/0.1.2/x.msi?sig=1", true},
        {"https://dl.example.com/tavrin-downloads/a/../b", true},  // dot segments are removed first
        {"https://dl.example.com/tavrin-downloads/../api/v1", false},
        {"https://dl.example.com/tavrin-downloads", false},
        {"https://dl.example.com/tavrin-downloads-old/x", false},
        {"https://dl.example.com/other/tavrin-downloads/x", false},
        {"https://dl.example.com/tavrin-downloads/%2e%2e/api", false},  // a server may decode them
        {"https://dl.example.com/tavrin-downloads/%2E%2E%2Fapi", false},
        {"https://dl.example.com/tavrin-downloads/..%5capi", false},
        {"http://dl.example.com/tavrin-downloads/x", false},
        {"https://dl.example.com:8443/tavrin-downloads/x", false},
    };
    for (const auto& c : cases) {
        auto parts = parse_url(c.url);
        ASSERT_TRUE(parts.ok()) << c.url << ": " << parts.message();
        EXPECT_EQ(scope->allows(*parts), c.allowed) << c.url;
    }
    // A path that ends in a file name is refused when the scope is built, not at the first check.
    EXPECT_FALSE(url_scope::from_folders({"https://dl.example.com/tavrin-downloads/latest/update.json"}).ok());
}

TEST(UrlScope, DeploymentScopeCoversTheApiOnly) {
    auto scope = url_scope::deployment();
    ASSERT_TRUE(scope.ok()) << scope.message();
    auto api = parse_url(std::string(deployment::api_url) + "/api/v1/items?status=open");
    ASSERT_TRUE(api.ok());
    EXPECT_TRUE(scope->allows(*api));
    // Same path and query as the admitted URL, so only the origin can make the difference.
    auto elsewhere = parse_url("https://elsewhere.example/api/v1/items?status=open");
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_FALSE(scope->allows(*elsewhere));
}

// The base path is "/a/b": "c" replaces its last segment, "/b?x=1" the whole path, and
// "//evil.test/p" keeps nothing but the scheme. Resolving succeeds for foreign hosts too, because
// `resolve_url` knows no scope; a caller has to pass the result to `allows`.
TEST(UrlScope, RedirectTargetsResolveAgainstTheCurrentUrl) {
    const struct {
        const char* location;
        const char* expected;
    } cases[] = {
        {"/b?x=1", "http://127.0.0.1:8470/b?x=1"},
        {"c", "http://127.0.0.1:8470/a/c"},
        {"//evil.test/p", "http://evil.test/p"},
        {"https://other.test/", "https://other.test/"},
    };
    for (const auto& c : cases) {
        auto next = resolve_url("http://127.0.0.1:8470/a/b", c.location);
        ASSERT_TRUE(next.ok()) << c.location;
        EXPECT_EQ(next->normalized, c.expected);
    }
}

}  // namespace
}  // namespace tavrin::http
