#pragma once
// A new folder of our own in the user's temporary folder (private to the user: it lies
// under Local AppData). Windows only.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::updater {

// "<temp>\<prefix><random number>", created anew; never one that was already there.
result<std::filesystem::path> new_temp_folder(std::wstring_view prefix);

}  // namespace tavrin::updater
