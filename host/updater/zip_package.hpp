#pragma once
// Update packages that come as ZIP archives.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tavrin::updater {

// "PK" followed by 3,4 or 5,6 or 7,8.
bool is_zip(std::span<const std::uint8_t> bytes);

// False for names that would land outside the extraction folder: absolute, with a drive
// or root name, with a ".." part, or with a backslash (a separator on Windows).
bool entry_stays_inside(std::string_view name);

// The names of the archive's entries (folders end in "/"), read from memory. An archive
// that cannot be read, or with any entry leaving its folder, is refused.
result<std::vector<std::string>> entry_names(std::span<const std::uint8_t> bytes);

// Writes every file of the archive under `folder` (which must exist) and answers their
// paths. An archive with any entry leaving the folder is refused before anything is
// written.
result<std::vector<std::filesystem::path>> extract_zip(std::span<const std::uint8_t> bytes,
                                                       const std::filesystem::path& folder);

}  // namespace tavrin::updater
