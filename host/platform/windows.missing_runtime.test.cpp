/*
 * Checks the missing-runtime dialog twice: first its configuration field by field, then by really
 * opening it through the dialog probe, which shows that the system accepts those settings.
 */
#include "platform/windows.missing_runtime.hpp"

#include <gtest/gtest.h>

#include <string>

#include "task_dialog.hpp"

namespace tavrin::platform {
namespace {

TEST(MissingRuntimeDialog, SaysWhatIsMissingAndWhereToGetIt) {
    // The strings are read after the function has returned, so the configuration must point at
    // text that outlives the call.
    const TASKDIALOGCONFIG config = missing_runtime_dialog();
    EXPECT_EQ(std::wstring(config.pszWindowTitle), L"Error");
    EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
    EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
    // Only this bit is tested, so other flags may be added freely.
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
    const auto seen = dialog_probe::open_and_press_ok(missing_runtime_dialog());
    // An assertion rather than an expectation: the button and title mean something only if the
    // dialog opened.
    ASSERT_EQ(seen.shown, S_OK);
    EXPECT_EQ(seen.pressed, IDOK);
    EXPECT_EQ(seen.title, L"Error");
}

}  // namespace
}  // namespace tavrin::platform
