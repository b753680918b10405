#pragma once
// Per-user folders of the application (named by its identifier, "com.tavrin.app").

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::paths {

// The per-user local data folder: log files, the HTTP cookie jar, the web view's
// profile. Created when missing, private to the user. Linux: $XDG_DATA_HOME/com.tavrin.app.
std::filesystem::path user_data_dir();

// Creates `dir` (and missing parents) for the user alone (0700 on Linux). A folder that is
// already there and belongs to the user loses any access of others; parents that were
// already there are left as they are.
result<void> make_private_dir(const std::filesystem::path& dir);

}  // namespace tavrin::paths
