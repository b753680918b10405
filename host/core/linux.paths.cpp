/*
 * Places the data folder under GLib's user data directory and judges whether it can be the user's
 * alone. Both getters build the same path and go through make_private_dir, which creates the
 * folder or inspects the one it finds. They differ on a refusal: user_data_dir drops it and
 * returns the path anyway, prepare_user_data_dir hands it to the caller.
 */
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/paths.hpp"

namespace tavrin::paths {

std::filesystem::path user_data_dir() {
    std::filesystem::path dir = std::filesystem::path(g_get_user_data_dir()) / "com.tavrin.app";
    (void)make_private_dir(dir);
    return dir;
}

result<std::filesystem::path> prepare_user_data_dir() {
    std::filesystem::path dir = std::filesystem::path(g_get_user_data_dir()) / "com.tavrin.app";
    if (auto made = make_private_dir(dir); !made) return made.take_error();
    return dir;
}

result<void> make_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    // mkdir itself tells a new folder from an existing one, so nothing can slip in between a check
    // and the creation. It also reports a parent that could not be made, since ec is not read.
    if (::mkdir(dir.c_str(), S_IRWXU) == 0) return {};
    if (errno != EEXIST) return fail("cannot create the folder " + dir.string() + ": " + std::strerror(errno));
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail("cannot create the folder " + dir.string() + ": not a folder");
    if (st.st_uid != ::geteuid())
        return fail("the folder " + dir.string() + " belongs to another user: it cannot hold this program's data");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return fail("the folder " + dir.string() +
                    " can be written by other users: make it yours alone (chmod 700) or remove it");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
    // Only read or search access of others is left to remove here: 0755 becomes 0700, while 0775
    // was refused above.
    if (::chmod(dir.c_str(), st.st_mode & S_IRWXU) != 0)
        return fail("cannot make the folder " + dir.string() + " private: " + std::strerror(errno));
    return {};
}

}  // namespace tavrin::paths
