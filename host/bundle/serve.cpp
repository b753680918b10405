/*
 * Turns a request path into a decompressed bundle file with its MIME type and, for HTML, its
 * policy. The constructor builds the policies once per document; serve() then normalises the path,
 * tries candidate keys, decompresses the hit and attaches the stored policy. The server keeps a
 * reference to the bundle and views of its keys, so the bundle must outlive it.
 */
#include "bundle/serve.hpp"

#include <brotli/decode.h>

#include "bundle/mime.hpp"

namespace tavrin::bundle {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass, so "%2520" becomes "%20" and not a space. A percent sign without two
// hex digits after it is copied as it stands.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

result<std::vector<std::uint8_t>> decompress(const asset& a) {
    std::vector<std::uint8_t> out(a.size);
    std::size_t size = out.size();
    const auto status = BrotliDecoderDecompress(a.compressed.size(), a.compressed.data(), &size, out.data());
    // Both checks are needed: a valid stream shorter than the recorded size still reports success.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != a.size)
        return fail("bundle file " + std::string(a.key) + " is corrupt");
    return out;
}

}  // namespace

std::string lookup_path(std::string_view request_path) {
    std::string_view path = request_path;
    // Trimmed before decoding, so only a literal final slash is dropped, and only one.
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

server::server(const bundle& files, const config::policy& configured) : files_(files) {
    for (const auto& a : files.assets())
        if (ends_with(a.key, ".html"))
            document_policies_.emplace(
                a.key, config::document_policy(configured, files.script_digests(), a.inline_script_digests));
}

result<response> server::serve(std::string_view request_path) const {
    const std::string path = lookup_path(request_path);
    const asset* hit = nullptr;
    for (const std::string& candidate :
         {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
        // The candidate string dies with the loop, but hit points into the bundle's assets and
        // stays valid.
        if ((hit = files_.find(candidate))) break;
    }
    if (!hit) return fail("asset not found: " + path);

    auto body = decompress(*hit);
    if (!body) return body.take_error();

    response out{.body = std::move(*body), .mime = {}, .policy = std::nullopt};
    out.mime = mime_type(hit->key, out.body);
    // Looked up by the key that was hit, so a fallback to the entry document carries that
    // document's policy. at() finds it because the constructor stored one for each ".html" key.
    if (ends_with(hit->key, ".html")) out.policy = document_policies_.at(hit->key);
    return out;
}

}  // namespace tavrin::bundle
