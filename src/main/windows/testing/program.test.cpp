// The Windows program as built (tavrin.exe, tavrin-selfcheck.exe) on a machine without the
// WebView2 runtime, run under Wine by CTest (label "program", in the build folder) from
// scripts/test-windows, in a new throwaway prefix and on a display. The cases run in this
// order, in one process: the first start sees the prefix as new.

#include "error_dialog.hpp"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace probe = tavrin::program_probe;

const fs::path program = TAVRIN_TESTED_PROGRAM;
const fs::path selfcheck = TAVRIN_TESTED_SELFCHECK;
const std::string start_error = "error while running TAVRIN: the WebView2 runtime could not be started (0x80070002)";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The lines of `text`, without their CR: Wine's console output ends them with CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
    }
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += "  dialog| " + line + "\n";
    return all;
}

/// A file in the temporary folder, removed with this object.
struct temp_file {
    fs::path path;
    explicit temp_file(const wchar_t* prefix) {
        wchar_t folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, folder);
        ::GetTempFileNameW(folder, prefix, 0, name);
        path = name;
    }
    ~temp_file() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    temp_file(const temp_file&) = delete;
    temp_file& operator=(const temp_file&) = delete;
};

/// A started program, its standard output and error going to the files given (else nowhere).
/// Ended by force at the latest when this object goes, so that no failed case leaves it running.
class started {
public:
    started(const fs::path& exe, const std::wstring& arguments, const fs::path* out = nullptr, const fs::path* err = nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const auto open = [&](const fs::path* file) {
            return ::CreateFileW(file ? file->c_str() : L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 file ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
        };
        HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        HANDLE output = open(out);
        HANDLE error = open(err);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = error;
        std::wstring command = L"\"" + exe.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
            ::CloseHandle(process.hThread);
            handle_ = process.hProcess;
            id_ = process.dwProcessId;
        }
        for (HANDLE h : {input, output, error}) ::CloseHandle(h);
    }
    ~started() {
        if (!handle_) return;
        if (!wait(0)) {
            ::TerminateProcess(handle_, 1);
            ::WaitForSingleObject(handle_, 10000);
        }
        ::CloseHandle(handle_);
    }
    started(const started&) = delete;
    started& operator=(const started&) = delete;

    [[nodiscard]] bool running() const { return handle_ != nullptr; }
    [[nodiscard]] DWORD id() const { return id_; }
    /// Its exit status once it ended within `ms`; nothing while it still runs.
    [[nodiscard]] std::optional<DWORD> wait(DWORD ms) const {
        if (::WaitForSingleObject(handle_, ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD status = 0;
        ::GetExitCodeProcess(handle_, &status);
        return status;
    }

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

fs::path local_app_data() {
    PWSTR path = nullptr;
    fs::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

/// The names of the DLLs the program imports (lower case), read from the import directory
/// of its image as the loader maps it, every address checked against the image's size.
std::optional<std::set<std::string>> imported_dlls(const fs::path& exe, bool& gui) {
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return std::nullopt;
    // The two low bits of such a handle tell how it was loaded; the rest is the image's base.
    const auto* base = reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR{3});
    std::optional<std::set<std::string>> names;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The headers are in the image's first page.
    if (dos->e_magic == IMAGE_DOS_SIGNATURE && dos->e_lfanew > 0 && dos->e_lfanew + sizeof(IMAGE_NT_HEADERS64) <= 4096) {
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
        if (nt->Signature == IMAGE_NT_SIGNATURE && nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
            const DWORD size = nt->OptionalHeader.SizeOfImage;
            gui = nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
            const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
            names.emplace();
            for (DWORD at = directory.VirtualAddress; directory.Size != 0 && at + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= size;
                 at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
                const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + at);
                if (entry->Name == 0) break;
                if (entry->Name >= size) {
                    names.reset();
                    break;
                }
                const auto* name = reinterpret_cast<const char*>(base + entry->Name);
                std::string dll(name, ::strnlen(name, size - entry->Name));
                std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                names->insert(dll);
            }
        }
    }
    ::FreeLibrary(module);
    return names;
}

std::string manifest_of(const fs::path& exe) {
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string manifest;
    if (HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {  // RT_MANIFEST
        HGLOBAL loaded = ::LoadResource(module, found);
        const DWORD size = ::SizeofResource(module, found);
        if (loaded && size) manifest.assign(static_cast<const char*>(::LockResource(loaded)), size);
    }
    ::FreeLibrary(module);
    return manifest;
}

// A GUI program that imports no DLL but the system's (it loads WebView2Loader.dll from its
// folder), with its manifest.
TEST(Program, IsAGuiProgramWithSystemImportsAndItsManifest) {
    bool gui = false;
    const auto imports = imported_dlls(program, gui);
    ASSERT_TRUE(imports) << "the program's image could not be read";
    EXPECT_TRUE(gui) << "not a GUI program";
    const std::set<std::string> system = {"advapi32.dll", "bcrypt.dll",  "comctl32.dll", "crypt32.dll",
                                          "kernel32.dll", "msvcrt.dll",  "ole32.dll",    "shell32.dll",
                                          "shlwapi.dll",  "user32.dll",  "ws2_32.dll",   "gdi32.dll"};
    for (const auto& dll : *imports) EXPECT_TRUE(system.contains(dll)) << "imports " << dll;
    EXPECT_TRUE(fs::exists(program.parent_path() / "WebView2Loader.dll")) << "no WebView2Loader.dll beside the program";

    const std::string manifest = manifest_of(program);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos)
        << "manifest: no common controls 6";
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos) << "manifest: no per-monitor DPI awareness v2";
    EXPECT_NE(manifest.find(">UTF-8<"), std::string::npos) << "manifest: no UTF-8 code page";
}

// With no runtime it shows the error dialog, ends when OK is pressed with 101, and leaves
// the error on its standard error and in its log.
TEST(Program, WithoutARuntimeShowsTheErrorDialogEndsWith101AndLogsTheError) {
    temp_file out(L"out"), err(L"err");
    const started tavrin(program, L"", &out.path, &err.path);
    ASSERT_TRUE(tavrin.running()) << "the program did not start";
    HWND dialog = probe::wait_for_error_dialog(tavrin.id(), 60000);
    ASSERT_TRUE(dialog) << "no error dialog";
    ::Sleep(200);  // its controls are made right after the window
    const auto lines = probe::dialog_lines(dialog);
    probe::press_ok(dialog);
    const auto status = tavrin.wait(30000);
    ASSERT_TRUE(status) << "still running 30 s after OK was pressed";
    EXPECT_EQ(*status, 101u) << "exit status " << *status << ", not 101";

    EXPECT_TRUE(has_line(lines, "title: Error")) << "dialog title\n" << joined(lines);
    EXPECT_TRUE(has_line(lines, "text: Could not find the WebView2 Runtime.")) << "dialog: first line\n" << joined(lines);
    const std::string download =
        R"(Make sure it is installed, or download it from <a href="https://developer.microsoft.com/microsoft-edge/webview2/">)";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(download); }))
        << "dialog: download line\n" << joined(lines);
    EXPECT_TRUE(has_line(lines, "You may have it installed on another user account, but it is not available for this one."))
        << "dialog: last line\n" << joined(lines);

    const std::string error_output = read_file(err.path);
    EXPECT_TRUE(has_line(lines_of(error_output), start_error)) << "standard error: " << error_output.substr(0, 300);
    const std::string log = read_file(local_app_data() / "com.tavrin.app" / "logs" / "TAVRIN.log");
    EXPECT_NE(log.find("[app][ERROR] " + start_error), std::string::npos) << "the log file does not hold the error";
}

// One program per user: a second launch while the first shows its error dialog hands over
// to it (the dialog's loop serves the hand-over) and ends at once with 0.
TEST(Program, ASecondLaunchHandsOverToTheRunningProgramAndEndsWith0) {
    const started first(program, L"");
    ASSERT_TRUE(first.running()) << "the program did not start";
    ASSERT_TRUE(probe::wait_for_error_dialog(first.id(), 60000)) << "the first program showed no dialog";
    {
        const started second(program, L"");
        ASSERT_TRUE(second.running()) << "the second launch did not start";
        const auto status = second.wait(30000);
        ASSERT_TRUE(status) << "the second launch was still running after 30 s";
        EXPECT_EQ(*status, 0u) << "the second launch ended with " << *status << ", not 0";
    }
    HWND dialog = probe::wait_for_error_dialog(first.id(), 20000);
    ASSERT_TRUE(dialog) << "the first program's dialog is gone";
    probe::press_ok(dialog);
    EXPECT_TRUE(first.wait(30000)) << "the first program was still running 30 s after OK was pressed";
}

// The self-check for a machine with the runtime: here it can only say that there is none.
TEST(SelfCheck, ReportsTheMissingRuntime) {
    temp_file report(L"chk");
    const started check(selfcheck, L"\"" + report.path.wstring() + L"\"");
    ASSERT_TRUE(check.running()) << "the self-check did not start";
    const auto status = check.wait(120000);
    ASSERT_TRUE(status) << "the self-check was still running after 2 minutes";
    const std::string text = read_file(report.path);
    EXPECT_EQ(*status, 2u) << "exit status " << *status << ", report:\n" << text;
    EXPECT_NE(text.find("  FAIL  web view: the WebView2 runtime could not be started (0x80070002)"), std::string::npos)
        << "report:\n" << text;
}

}  // namespace
