// The program's start-up error dialog seen from outside, as its tests under Wine
// (program.test.cpp) and the start-up benchmark (program_probe.cpp) see it: the task dialog
// titled "Error" of one process, its texts, its OK button.
#pragma once

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <string>
#include <vector>

namespace tavrin::program_probe {

/// The top-level window titled "Error" that belongs to `process`, or nullptr. Another
/// program's dialog of the same title (a test beside this one) is never taken for it.
inline HWND error_dialog_of(DWORD process) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, L"Error"); window;
         window = ::FindWindowExW(nullptr, window, nullptr, L"Error")) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == process) return window;
    }
    return nullptr;
}

/// `process`'s error dialog, polled every `poll_ms` for at most `timeout_ms`; nullptr when
/// none came.
inline HWND wait_for_error_dialog(DWORD process, DWORD timeout_ms, DWORD poll_ms = 50) {
    const ULONGLONG end = ::GetTickCount64() + timeout_ms;
    for (;;) {
        if (HWND dialog = error_dialog_of(process)) return dialog;
        if (::GetTickCount64() >= end) return nullptr;
        ::Sleep(poll_ms);
    }
}

inline std::string utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

inline std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

/// What the dialog says, line by line (UTF-8, no CR): "title: <its title>", then
/// "text: <text>" for each control with a text, a text of several lines going on over the
/// lines after it.
inline std::vector<std::string> dialog_lines(HWND dialog) {
    std::wstring all = L"title: " + text_of(dialog) + L"\n";
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM into) -> BOOL {
            if (auto text = text_of(child); !text.empty()) *reinterpret_cast<std::wstring*>(into) += L"text: " + text + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<std::string> lines;
    std::string line;
    for (char c : utf8(all)) {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

inline void press_ok(HWND dialog) { ::SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0); }

}  // namespace tavrin::program_probe
