#pragma once
// The task dialog of a start-up error. Windows only.

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <string>

namespace tavrin::platform {

// Title "TAVRIN", the error icon, an OK button, the heading, then `message` (which the
// configuration points into: it must outlive the dialog).
TASKDIALOGCONFIG startup_error_dialog(const std::wstring& heading, const std::wstring& message);

}  // namespace tavrin::platform
