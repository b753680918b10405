#pragma once
// For tests of the program's task dialogs: opens one for real and presses OK as soon as it
// is up, as a user would. Windows only.

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <string>

namespace tavrin::platform::dialog_probe {

struct dialog_seen {
    HRESULT shown = E_FAIL;
    int pressed = 0;
    std::wstring title;  // the window's, read once it was up
};

inline dialog_seen open_and_press_ok(TASKDIALOGCONFIG config) {
    static std::wstring title;
    title.clear();
    config.pfCallback = [](HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) -> HRESULT {
        if (notification == TDN_CREATED) {
            wchar_t text[64] = {};
            ::GetWindowTextW(dialog, text, 64);
            title = text;
            ::PostMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
        }
        return S_OK;
    };
    dialog_seen seen;
    seen.shown = ::TaskDialogIndirect(&config, &seen.pressed, nullptr, nullptr);
    seen.title = title;
    return seen;
}

}  // namespace tavrin::platform::dialog_probe
