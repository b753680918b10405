/*
 * Packs a response head and a piece of body into one byte string, and judges from Content-Length
 * whether a body is short.
 */
#include "http/head_with_piece.hpp"

#include <charconv>

namespace tavrin::http {

std::vector<std::uint8_t> head_with_piece(const bridge::json& head, std::span<const std::uint8_t> piece, bool over) {
    // Invalid UTF-8 in the head is replaced; by default dump() would throw.
    const std::string text = head.dump(-1, ' ', false, bridge::json::error_handler_t::replace);
    const auto n = static_cast<std::uint32_t>(text.size());
    std::vector<std::uint8_t> out;
    out.reserve(4 + text.size() + piece.size() + 1);
    // Lowest byte first: 300 goes out as 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), piece.begin(), piece.end());
    out.push_back(over ? 1 : 0);
    return out;
}

bool short_body(const head_reader& head, std::size_t limit) {
    const std::string* given = head.find("content-length");
    if (!given || given->empty()) return false;
    std::size_t length = 0;
    const char* end = given->data() + given->size();
    const auto [stop, error] = std::from_chars(given->data(), end, length);
    // The whole value must be a number that fits: "12, 12" stops at the comma and gives false.
    return error == std::errc() && stop == end && length <= limit;
}

}  // namespace tavrin::http
