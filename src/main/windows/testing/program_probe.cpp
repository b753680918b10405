// For the program's tests under Wine (scripts/test-windows).
//
// program_probe.exe dialog <seconds>
//   waits for the task dialog titled "Error", prints its title and the texts of its
//   controls (one a line, as UTF-8), then presses its OK button. Exit status 0 once
//   pressed, 1 when no dialog came in time.
// program_probe.exe manifest <program>
//   prints the program's manifest resource; exit status 1 when it has none.
// program_probe.exe time <program>
//   starts the program, prints the milliseconds until its error dialog is up, presses OK
//   and waits for the program to end (a benchmark of the start-up without a runtime).

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void print(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

int manifest(const char* program) {
    HMODULE module = ::LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return 1;
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    if (!found) return 1;
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    if (!loaded || !size) return 1;
    std::fwrite(::LockResource(loaded), 1, size, stdout);
    return 0;
}

int dialog(int seconds) {
    HWND dialog = nullptr;
    for (int waited = 0; !dialog && waited < seconds * 20; ++waited) {
        dialog = ::FindWindowW(nullptr, L"Error");
        if (!dialog) ::Sleep(50);
    }
    if (!dialog) {
        std::fprintf(stderr, "no dialog titled Error\n");
        return 1;
    }
    ::Sleep(200);  // its controls are made right after the window
    print(L"title: " + text_of(dialog));
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM) -> BOOL {
            if (auto text = text_of(child); !text.empty()) print(L"text: " + text);
            return TRUE;
        },
        0);
    ::SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
    return 0;
}

int time_to_dialog(const char* program) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program's own output (its log goes to standard output too) is not the figure's.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nothing = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = nothing;
    std::string command = std::string("\"") + program + "\"";
    LARGE_INTEGER frequency, started, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&started);
    const BOOL started_program =
        ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(nothing);
    if (!started_program) return 1;
    HWND dialog = nullptr;
    for (int polls = 0; !dialog && polls < 60000; ++polls) {
        dialog = ::FindWindowW(nullptr, L"Error");
        if (!dialog) ::Sleep(2);
    }
    ::QueryPerformanceCounter(&now);
    if (!dialog) return 1;
    std::printf("%.1f\n", static_cast<double>(now.QuadPart - started.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart));
    ::Sleep(100);
    ::SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
    ::WaitForSingleObject(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "dialog") return dialog(std::atoi(argv[2]));
    if (mode == "manifest") return manifest(argv[2]);
    if (mode == "time") return time_to_dialog(argv[2]);
    std::fprintf(stderr, "usage: program_probe.exe dialog <seconds> | manifest <program> | time <program>\n");
    return 2;
}
