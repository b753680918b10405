#pragma once
// The cookie jar's file on disk, per platform. Neither call follows a link (or, on
// Windows, any reparse point) placed at the file's name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::http::cookie_file {

// The file's text, at most its first `max_bytes` bytes; nothing when it is missing, not a
// regular file, or a link.
std::string read(const std::filesystem::path& file, std::uint64_t max_bytes);

// Writes `text` to a fresh file of the user's own with a unique name beside `file`
// (created exclusively, so no other process shares it and nothing planted there is
// followed), then renames it over `file`: the name itself is replaced, a link included,
// never what a link points to.
result<void> replace(const std::filesystem::path& file, std::string_view text);

}  // namespace tavrin::http::cookie_file
