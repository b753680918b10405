#pragma once
// "data:" URLs are answered by the bridge itself, without any network access.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tavrin::http {

struct data_url {
    std::string mime;  // as written, or "text/plain;charset=US-ASCII" when none is
    std::vector<std::uint8_t> bytes;
};

// The longest data URL the bridge decodes. The decoded bytes wait in memory until the page
// reads them, and a page could otherwise make the host hold any amount.
inline constexpr std::size_t max_data_url_size = 16u << 20;

// Fails with "failed to process data url" when the text is not a data URL (or is longer
// than max_data_url_size, with the reason after a colon), and with "failed to decode data
// url into bytes" when its Base64 payload is broken. Linear in the text's length.
result<data_url> decode_data_url(std::string_view url);

// The refusal for a data URL longer than max_data_url_size.
std::string data_url_too_large();

}  // namespace tavrin::http
