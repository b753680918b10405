/*
 * Runs the server against small bundles compressed in memory, covering lookup order, the policy
 * header, MIME types and the failure without an entry document. Each Serving test gets a fresh
 * fixture whose bytes, assets, bundle and server are built in that order, since each refers to the
 * one before.
 */
#include "bundle/serve.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

using tavrin::bundle::asset;

// A small bundle made in memory, compressed as the packer compresses.
struct fixture {
    // Growing a deque at the end leaves its existing elements in place, so the spans held by
    // assets stay valid as files are added.
    std::deque<std::vector<std::uint8_t>> storage;
    std::vector<asset> assets;
    std::vector<std::string_view> scripts{"'sha256-SCRIPT'"};
    std::string_view index_inline[1] = {"'sha256-INLINE'"};

    void add(std::string_view key, std::string_view content, std::span<const std::string_view> inline_digests = {}) {
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
        // In: the room in the buffer. Out: the compressed length, to which the buffer is then cut.
        std::size_t size = out.size();
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                              reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
        out.resize(size);
        storage.push_back(std::move(out));
        assets.push_back({key, storage.back(), content.size(), inline_digests});
    }
};

std::string text(const tavrin::bundle::response& r) { return {r.body.begin(), r.body.end()}; }

class Serving : public ::testing::Test {
  protected:
    void SetUp() override {
        f.add("/index.html", "<!doctype html>start", f.index_inline);
        f.add("/docs.html", "docs page");
        f.add("/guide/index.html", "guide page");
        f.add("/assets/app-1a2b.js", "console.log(1)");
        f.add("/assets/style-9f.css", "body{}");
        // The length is given because the content holds zero bytes, which would otherwise end the
        // string at once.
        f.add("/assets/sqlite.wasm", std::string_view("\0asm\1\0\0\0", 8));
        f.add("/assets/with space.txt", "spaced");
        // Built only after the last add(): the bundle keeps a span of f.assets and pointers into
        // it, which a later reallocation would leave dangling.
        files.emplace(f.assets, f.scripts);
        server.emplace(*files, tavrin::config::configured_policy("http://api", "http://id", "http://sync"));
    }
    // Members are destroyed in reverse order, so the server goes before the bundle and the bundle
    // before the data it views.
    fixture f;
    std::optional<tavrin::bundle::bundle> files;
    std::optional<tavrin::bundle::server> server;
};

TEST_F(Serving, LookupOrderAndFallback) {
    // "/rental/leases" matches no file and gets the entry document. "/docs/" loses its slash,
    // misses "/docs" and hits "/docs.html", while "/guide" gets as far as "/guide/index.html".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/", "<!doctype html>start"},
        {"", "<!doctype html>start"},
        {"/rental/leases", "<!doctype html>start"},
        {"/docs", "docs page"},
        {"/docs/", "docs page"},
        {"/guide", "guide page"},
        {"/assets/app-1a2b.js/", "console.log(1)"},
        {"/assets/with%20space.txt", "spaced"},
    };
    for (const auto& [path, expected] : cases) {
        auto r = server->serve(path);
        ASSERT_TRUE(r.ok()) << path;
        EXPECT_EQ(text(*r), expected) << path;
    }
}

TEST_F(Serving, PolicyHeaderOnlyOnDocumentsWithAllDigests) {
    auto page = server->serve("/rental/leases");
    ASSERT_TRUE(page.ok());
    ASSERT_TRUE(page->policy.has_value());
    // The closing semicolon is part of the match: it pins the order (configured sources, script
    // digests, inline digests) and shows that nothing follows them.
    EXPECT_NE(page->policy->find("script-src 'self' 'wasm-unsafe-eval' 'sha256-SCRIPT' 'sha256-INLINE';"),
              std::string::npos)
        << *page->policy;
    EXPECT_EQ(page->mime, "text/html");

    auto docs = server->serve("/docs");
    ASSERT_TRUE(docs->policy.has_value());
    EXPECT_EQ(docs->policy->find("'sha256-INLINE'"), std::string::npos) << "inline digests are per document";

    auto style = server->serve("/assets/style-9f.css");
    EXPECT_FALSE(style->policy.has_value());
    EXPECT_EQ(style->mime, "text/css");
}

TEST_F(Serving, MimeTypesFollowTheExtension) {
    EXPECT_EQ(server->serve("/assets/app-1a2b.js")->mime, "text/javascript");
    EXPECT_EQ(server->serve("/assets/sqlite.wasm")->mime, "application/wasm");
    EXPECT_EQ(server->serve("/assets/with%20space.txt")->mime, "text/plain");
}

TEST(ServingWithoutStartPage, FailsWithAssetNotFound) {
    fixture f;
    f.add("/assets/a.js", "x");
    tavrin::bundle::bundle files(f.assets, f.scripts);
    tavrin::bundle::server server(files, tavrin::config::configured_policy("http://a", "http://b", "http://c"));
    // With no entry document even the last candidate misses, and the message carries the trimmed
    // path, not the requested "/feed/".
    auto r = server.serve("/feed/");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "asset not found: feed");
}

TEST(LookupPath, DecodesAndTrims) {
    // The final slash is trimmed and the leading one erased, while the encoded slash inside
    // survives as a separator.
    EXPECT_EQ(tavrin::bundle::lookup_path("/a%2Fb/"), "a/b");
    EXPECT_EQ(tavrin::bundle::lookup_path("/100%"), "100%");
}

}  // namespace
