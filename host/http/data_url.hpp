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

// Fails with "failed to process data url" when the text is not a data URL, and with
// "failed to decode data url into bytes" when its Base64 payload is broken.
result<data_url> decode_data_url(std::string_view url);

}  // namespace tavrin::http
