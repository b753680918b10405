#include <glib.h>

#include "core/paths.hpp"

namespace tavrin::paths {

std::filesystem::path user_data_dir() {
    std::filesystem::path dir = std::filesystem::path(g_get_user_data_dir()) / "com.tavrin.app";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

}  // namespace tavrin::paths
