#pragma once
// The secret as Windows Credential Manager keeps it: UTF-16 little-endian code units
// without a terminating zero. Built portably so it can be tested anywhere.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tavrin::credentials {

// The key's bytes; the caller zeroes them once the store has them. The key was checked
// (check_key), so it is valid UTF-8.
std::vector<std::uint8_t> encode_blob(const std::string& key);

// The stored text; fails with "Data is not UTF-8 encoded" for an odd length or for units
// that are not valid UTF-16 (the store's own wording, whatever the encoding).
result<std::string> decode_blob(std::span<const std::uint8_t> blob);

}  // namespace tavrin::credentials
