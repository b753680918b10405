/*
 * Picks a MIME type in two stages: a table lookup on the file name's extension, then a comparison
 * of the leading bytes with a few known signatures. The returned views point at string literals,
 * so callers may keep them.
 */
#include "bundle/mime.hpp"

#include <array>
#include <utility>

namespace tavrin::bundle {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> by_extension{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/vnd.microsoft.icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain"},
}};

bool starts_with(std::span<const std::uint8_t> content, std::string_view magic) {
    if (content.size() < magic.size()) return false;
    // The cast matters where char is signed: 0x89 would otherwise compare as a negative number and
    // never match.
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (content[i] != static_cast<std::uint8_t>(magic[i])) return false;
    return true;
}

}  // namespace

std::string_view mime_type(std::string_view key, std::span<const std::uint8_t> content) {
    // Only the last path segment counts, so the dot in "/v1.2/readme" is not taken for an
    // extension.
    const auto slash = key.rfind('/');
    const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const auto ext = name.substr(dot);
        for (const auto& [e, type] : by_extension)
            if (e == ext) return type;
    }
    // The explicit length keeps the leading zero byte; a plain literal would give an empty view,
    // which matches any content.
    if (starts_with(content, std::string_view("\0asm", 4))) return "application/wasm";
    if (starts_with(content, "\x89PNG")) return "image/png";
    if (starts_with(content, "<!DOCTYPE html") || starts_with(content, "<html")) return "text/html";
    return "application/octet-stream";
}

}  // namespace tavrin::bundle
