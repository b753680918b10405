#pragma once
// Notifications on Windows: balloons from the program's icon in the notification area,
// through Shell_NotifyIconW (Windows 10 and later show them as toasts). Windows only.

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "notify/notifier.hpp"

namespace tavrin::notify {

// Shell_NotifyIconW, or a stand-in for it.
using shell_notify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

// The notifier on a hidden window of its own, its icon added through `shell`; the click on
// its balloon comes back to that window. Fails when the icon cannot be added. UI thread.
result<std::unique_ptr<notifier>> tray_notifier(activated on_activated, shell_notify shell);

// `text` for one of NOTIFYICONDATAW's text fields of `capacity` units (its final null
// included): cut on a character boundary, an ellipsis marking the cut.
std::wstring fit_field(std::string_view text, std::size_t capacity);

}  // namespace tavrin::notify
