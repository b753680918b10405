#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavrin::bundle {

// The MIME type of a bundle file from its extension; when the extension says nothing the
// first bytes decide, and unknown content is served as bytes.
std::string_view mime_type(std::string_view key, std::span<const std::uint8_t> content);

}  // namespace tavrin::bundle
