#pragma once
// The task dialog shown when no WebView2 runtime can be found. Windows only.

#include <windows.h>
// After windows.h:
#include <commctrl.h>

namespace tavrin::platform {

inline constexpr wchar_t webview2_download_page[] = L"https://developer.microsoft.com/microsoft-edge/webview2/";

// Title "Error", the error icon, an OK button, and the text with its link to the download
// page, which the dialog's callback opens in the default browser.
TASKDIALOGCONFIG missing_runtime_dialog();

}  // namespace tavrin::platform
