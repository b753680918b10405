#include "platform/windows.startup_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::platform {
namespace {

// The dialog really opens and says both parts; the test presses OK as soon as it is up.
TEST(StartupErrorDialog, ShowsTheHeadingAndTheErrorAndClosesWithOk) {
    const std::wstring heading = L"TAVRIN n’a pas pu démarrer.";
    const std::wstring message = L"error while running TAVRIN: cannot create the folder C:\\logs";
    TASKDIALOGCONFIG config = startup_error_dialog(heading, message);
    EXPECT_EQ(std::wstring(config.pszWindowTitle), L"TAVRIN");
    EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
    EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
    EXPECT_EQ(std::wstring(config.pszMainInstruction), heading);
    EXPECT_EQ(std::wstring(config.pszContent), message);

    static std::wstring title;
    config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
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
    EXPECT_EQ(title, L"TAVRIN");
}

}  // namespace
}  // namespace tavrin::platform
