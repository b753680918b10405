// For the start-up benchmark under Wine (bench/windows).
//
// program_probe.exe time <program>
//   starts the program, prints the milliseconds until its error dialog is up, presses OK
//   and waits for the program to end (a benchmark of the start-up without a runtime).

#include "error_dialog.hpp"

#include <cstdio>
#include <string>

namespace {

namespace probe = tavrin::program_probe;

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
    HWND dialog = probe::wait_for_error_dialog(process.dwProcessId, 120000, 2);
    ::QueryPerformanceCounter(&now);
    if (!dialog) {
        ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return 1;
    }
    std::printf("%.1f\n", static_cast<double>(now.QuadPart - started.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart));
    ::Sleep(100);
    probe::press_ok(dialog);
    ::WaitForSingleObject(process.hProcess, 30000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "time") return time_to_dialog(argv[2]);
    std::fprintf(stderr, "usage: program_probe.exe time <program>\n");
    return 2;
}
