/*
 * Builds and shows the error dialog for a failed start; showing it blocks until the user closes
 * it.
 */
#include "platform/windows.startup_error.hpp"

#include "core/windows.wide.hpp"
#include "platform/window.hpp"

namespace tavrin::platform {

TASKDIALOGCONFIG startup_error_dialog(const std::wstring& heading, const std::wstring& message) {
    // Static because the returned configuration keeps only a pointer to the title, which must stay
    // valid after this function returns. The heading and message are likewise pointed at, not
    // copied, and belong to the caller.
    static const std::wstring title = *wide::from_utf8(startup_error_title);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = heading.c_str();
    config.pszContent = message.c_str();
    return config;
}

void show_startup_error(const std::string& message) {
    const std::wstring heading = *wide::from_utf8(startup_error_heading);
    // An error text that is not UTF-8 (a path from the system) is still worth showing.
    const std::wstring text = wide::from_utf8(message).value_or(L"(the error's text cannot be shown)");
    const TASKDIALOGCONFIG config = startup_error_dialog(heading, text);
    ::TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace tavrin::platform
