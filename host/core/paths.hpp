#pragma once
// Per-user folders of the application (named by its identifier, "com.tavrin.app").

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::paths {

// The per-user local data folder: log files, the HTTP cookie jar, the web view's
// profile. Created when missing, private to the user. Linux: $XDG_DATA_HOME/com.tavrin.app;
// Windows: the known folder Local AppData, then com.tavrin.app.
std::filesystem::path user_data_dir();

// Creates `dir` (and missing parents) for the user alone. Linux: 0700; a folder that is
// already there and belongs to the user loses any access of others; parents that were
// already there are left as they are. Windows: the folder keeps the access list it
// inherits (the user's own under Local AppData); a folder that is a junction is refused.
result<void> make_private_dir(const std::filesystem::path& dir);

}  // namespace tavrin::paths
