#pragma once
// The Win32 main window. Windows only.

#include "platform/window.hpp"
#include "platform/windows.webview.hpp"

namespace tavrin::platform {

// The window with its web view made through `environment`, without any dialog: fails at
// once when the environment cannot even be started (the runtime then never answers), and
// otherwise when the runtime answers with a failure. main_window::create is this with the
// installed loader, and the missing-runtime dialog on failure.
result<std::unique_ptr<main_window>> create_main_window(const config::window_settings& settings, page_host host,
                                                        result<environment_factory> environment);

}  // namespace tavrin::platform
