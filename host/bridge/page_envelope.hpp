#pragma once
// What a page says to the host over WebView2's web messages, and what the host says back.
// The page's prelude posts one JSON text per call:
//   {"doc": <document token>, "seq": <call number>, "call": <the call's JSON>,
//    "attached": [<Base64 of each byte array>, ...]}
// or, for files dropped on the page, {"doc": <token>, "drop": {"x": <number>, "y": <number>}}
// with the files beside it as the runtime's own objects (their paths are never in the text);
// and gets plain lines back:
//   "<doc> a <seq> <kind> <payload>"  the answer to call <seq> (kind: answer_kind, the
//                                     failure text, JSON text or bytes in Base64)
//   "<doc> c <channel> <json>"        one message on a channel the page opened
// Nothing in the envelope says who sent it: the caller comes from the web view's event.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/message.hpp"
#include "bridge/wire.hpp"

namespace tavrin::bridge {

// The most byte arrays one call carries beside its text, and their most bytes in all (as on
// the Linux path).
inline constexpr std::size_t max_envelope_arrays = wire::max_attached_arrays;
inline constexpr std::size_t max_envelope_bytes = wire::max_attached_bytes;
// The longest envelope read, in UTF-16 units, checked before any conversion: the arrays
// as Base64 plus room for the call's own text.
inline constexpr std::size_t max_envelope_units = max_envelope_bytes / 3 * 4 + 4 + std::size_t{16} * 1024 * 1024;
// A document token is 32 lower-case hex digits (128 random bits).
inline constexpr std::size_t document_token_length = 32;

struct page_envelope {
    std::string doc;
    std::uint64_t seq = 0;
    std::string call;
    attached_bytes attached;
};

// Files dropped at (x, y), CSS pixels of the page.
struct page_drop {
    std::string doc;
    int x = 0, y = 0;
};

// An envelope that cannot be taken. When its token and number could be read, the page gets
// `reason` as the call's failure; otherwise it is dropped.
struct envelope_refusal {
    std::string reason;  // "invalid bridge message: …"
    std::optional<std::string> doc;
    std::optional<std::uint64_t> seq;
};

std::variant<page_envelope, page_drop, envelope_refusal> parse_page_envelope(std::string_view text);

enum class answer_kind : int { failure = wire::failure_answer, json = wire::json_answer, bytes = wire::bytes_answer };

std::string answer_line(std::string_view doc, std::uint64_t seq, answer_kind kind, std::string_view payload);
std::string channel_line(std::string_view doc, std::uint64_t channel, std::string_view json);

}  // namespace tavrin::bridge
