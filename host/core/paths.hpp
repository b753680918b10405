#pragma once
// Per-user folders of the application (named by its identifier, "com.tavrin.app").

#include <filesystem>

namespace tavrin::paths {

// The per-user local data folder: log files, the HTTP cookie jar, the web view's
// profile. Created when missing. Linux: $XDG_DATA_HOME/com.tavrin.app.
std::filesystem::path user_data_dir();

}  // namespace tavrin::paths
