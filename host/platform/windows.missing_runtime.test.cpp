/*
 * Checks the dialog in two ways: field by field without showing anything, then by opening it for
 * real with a callback that closes it.
 */
#include "platform/windows.missing_runtime.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::platform {
namespace {

TEST(MissingRuntimeDialog, SaysWhatIsMissingAndWhereToGetIt) {
    const TASKDIALOGCONFIG config = missing_runtime_dialog();
    EXPECT_EQ(std::wstring(config.pszWindowTitle), L"Error");
    EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
    EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
    EXPECT_TRUE(config.dwFlags & TDF_ENABLE_HYPERLINKS);
    EXPECT_EQ(std::wstring(config.pszContent),
              L"Could not find the WebView2 Runtime.\n"
              L"Make sure it is installed, or download it from "
              L"<a href=\"https://developer.microsoft.com/microsoft-edge/webview2/\">"
              L"https://developer.microsoft.com/microsoft-edge/webview2/</a>.\n"
              L"You may have it installed on another user account, but it is not available for this one.");
}

// The dialog really opens with these settings; the test presses OK as soon as it is up.
TEST(MissingRuntimeDialog, OpensAndClosesWithOk) {
    TASKDIALOGCONFIG config = missing_runtime_dialog();
    static std::wstring title;
    // Takes the place of the callback that opens the browser. The API wants a plain function
    // pointer, so the lambda captures nothing, and title has to be static to be reachable.
    config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
        // By now the window exists and has its title. The click is posted, not sent, so it is
        // handled after this callback returns.
        if (notification == TDN_CREATED) {
            wchar_t text[64] = {};
            ::GetWindowTextW(dialog, text, 64);
            title = text;
            ::PostMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
        }
        return S_OK;
    };
    int pressed = 0;
    ASSERT_EQ(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr), S_OK);
    EXPECT_EQ(pressed, IDOK);
    EXPECT_EQ(title, L"Error");
}

}  // namespace
}  // namespace tavrin::platform
