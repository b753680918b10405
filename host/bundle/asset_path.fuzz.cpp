// A request path from the web view against a small bundle: every path is answered with a
// file of the bundle (the entry document at worst), never an error or a crash.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <vector>

#include "bundle/serve.hpp"

namespace {

struct small_bundle {
    std::deque<std::vector<std::uint8_t>> storage;
    std::vector<tavrin::bundle::asset> assets;
    std::vector<std::string_view> scripts{"'sha256-SCRIPT'"};

    small_bundle() {
        add("/index.html", "<!doctype html>start");
        add("/guide/index.html", "guide");
        add("/docs.html", "docs");
        add("/assets/app-1a2b.js", "console.log(1)");
        add("/assets/with space.txt", "spaced");
    }
    void add(std::string_view key, std::string_view content) {
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
        std::size_t size = out.size();
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                              reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
        out.resize(size);
        storage.push_back(std::move(out));
        assets.push_back({key, storage.back(), content.size(), {}});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const small_bundle fixture;
    static const tavrin::bundle::bundle files(fixture.assets, fixture.scripts);
    static const tavrin::bundle::server server(files, tavrin::config::configured_policy("http://api", "http://id", "http://sync"));
    const auto answer = server.serve({reinterpret_cast<const char*>(data), size});
    if (!answer || answer->body.empty()) std::abort();
    return 0;
}
