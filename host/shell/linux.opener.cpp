/*
 * Asks GIO to launch the desktop's default application for a URL, and turns a GError into a
 * failure naming that URL.
 */
#include <gio/gio.h>

#include "core/linux.gobject_ptr.hpp"
#include "shell/shell_open.hpp"

namespace tavrin::shell {

result<void> open_with_default_handler(const std::string& url) {
    gerror error;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return {};
    return fail(error.message(("could not open " + url).c_str()));
}

}  // namespace tavrin::shell
