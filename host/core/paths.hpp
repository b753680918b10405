#pragma once
// Per-user folders of the application (named by its identifier, "com.tavrin.app").

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::paths {

// The per-user local data folder: log files, the HTTP cookie jar, the web view's
// profile. Created when missing, private to the user. Linux: $XDG_DATA_HOME/com.tavrin.app;
// Windows: the known folder Local AppData, then com.tavrin.app.
std::filesystem::path user_data_dir();

// The per-user data folder, made or checked once at start-up before anything is kept in
// it: fails, saying what is wrong, when it cannot be the user's alone (see
// make_private_dir).
result<std::filesystem::path> prepare_user_data_dir();

// Creates `dir` (and missing parents) for the user alone. Linux: 0700; a folder that is
// already there is refused when it belongs to another user or others may write into it
// (what they put there could be read as ours), and otherwise loses any access of others;
// parents that were already there are left as they are. Windows: the folder keeps the
// access list it inherits (the user's own under Local AppData); a folder that is a
// junction, or that another user owns, is refused.
result<void> make_private_dir(const std::filesystem::path& dir);

}  // namespace tavrin::paths
