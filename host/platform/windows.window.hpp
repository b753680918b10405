#pragma once
// The Win32 main window, with what its web view is made from (create_main_window is
// window.hpp's). Windows only.

#include "platform/window.hpp"
#include "platform/windows.webview.hpp"
