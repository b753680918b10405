/*
 * Fills a task dialog configuration and, in a separate step, shows it; keeping the two apart lets
 * a caller inspect or alter the configuration before any dialog opens.
 */
#include "platform/windows.missing_runtime.hpp"

#include <shellapi.h>

#include <string>

#include "platform/window.hpp"

namespace tavrin::platform {
namespace {

// The static keeps the string alive until the process ends: the configuration holds only the
// pointer from c_str(), and a local string would leave it dangling.
const std::wstring& text() {
    static const std::wstring t = std::wstring(L"Could not find the WebView2 Runtime.\n") +
                                  L"Make sure it is installed, or download it from <a href=\"" +
                                  webview2_download_page + L"\">" + webview2_download_page + L"</a>.\n" +
                                  L"You may have it installed on another user account, but it is not available "
                                  L"for this one.";
    return t;
}

// The only link in the text is our own constant address.
HRESULT CALLBACK on_event(HWND, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    if (notification == TDN_HYPERLINK_CLICKED)
        ::ShellExecuteW(nullptr, L"open", webview2_download_page, nullptr, nullptr, SW_SHOWNORMAL);
    // For a button click, S_OK lets the dialog close; S_FALSE would keep it open.
    return S_OK;
}

}  // namespace

TASKDIALOGCONFIG missing_runtime_dialog() {
    // Zeroes the fields not set below, so the dialog has no owner window.
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ENABLE_HYPERLINKS;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text().c_str();
    config.pfCallback = on_event;
    return config;
}

void show_missing_runtime_dialog() {
    const TASKDIALOGCONFIG config = missing_runtime_dialog();
    ::TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace tavrin::platform
