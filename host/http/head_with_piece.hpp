#pragma once
// One byte answer that carries a response head and the first piece of its body, so that a
// small response reaches the page in a single call:
//
//   4 bytes   the length N of the head's JSON text, little-endian
//   N bytes   the head as JSON text: {status, statusText, url, headers, rid}
//   …         the first piece of the body (possibly empty)
//   1 byte    end flag: 0, the rest is read under `rid`; 1, the body is complete and `rid`
//             is already released

#include <cstdint>
#include <span>
#include <vector>

#include "bridge/command.hpp"
#include "http/response_head.hpp"

namespace tavrin::http {

std::vector<std::uint8_t> head_with_piece(const bridge::json& head, std::span<const std::uint8_t> piece, bool over);

// Whether the head announces a body of at most `limit` bytes (a Content-Length the answer
// can wait for without holding the head back on a long or endless body).
bool short_body(const head_reader& head, std::size_t limit);

}  // namespace tavrin::http
