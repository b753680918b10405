#include "platform/windows.startup_error.hpp"

#include <gtest/gtest.h>

#include <string>

#include "task_dialog.hpp"

namespace tavrin::platform {
namespace {

// The dialog really opens and says both parts; the test presses OK as soon as it is up.
TEST(StartupErrorDialog, ShowsTheHeadingAndTheErrorAndClosesWithOk) {
    const std::wstring heading = L"TAVRIN n’a pas pu démarrer.";
    const std::wstring message = L"error while running TAVRIN: cannot create the folder C:\\logs";
    const TASKDIALOGCONFIG config = startup_error_dialog(heading, message);
    EXPECT_EQ(std::wstring(config.pszWindowTitle), L"TAVRIN");
    EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
    EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
    EXPECT_EQ(std::wstring(config.pszMainInstruction), heading);
    EXPECT_EQ(std::wstring(config.pszContent), message);

    const auto seen = dialog_probe::open_and_press_ok(config);
    ASSERT_EQ(seen.shown, S_OK);
    EXPECT_EQ(seen.pressed, IDOK);
    EXPECT_EQ(seen.title, L"TAVRIN");
}

}  // namespace
}  // namespace tavrin::platform
