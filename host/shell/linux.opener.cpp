/*
 * Opens a URL through GIO's default handler; on failure the message is copied before g_clear_error
 * frees the error that owns it.
 */
#include <gio/gio.h>

#include "shell/shell_open.hpp"

namespace tavrin::shell {

result<void> open_with_default_handler(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string message = error ? error->message : "could not open " + url;
    g_clear_error(&error);
    return fail(message);
}

}  // namespace tavrin::shell
