/*
 * The tests start this same binary again, as the program being updated and as the installer it
 * launches, and check what really reached the new process. A namespace-scope initialiser picks the
 * role before main, so a child ends before gtest runs. Parent and child share a record file, which
 * receives the child's command line, and a named event built from the parent's process id, which
 * says the file is complete. The parent therefore creates the event before starting a child and
 * waits for it before reading the file.
 */
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/windows.wide.hpp"
#include "updater/installer_command.hpp"
#include "updater/platform.hpp"
#include "updater/windows.start_installer.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

// The role travels in the environment, which children inherit, because the command line is the
// very thing under test and must stay untouched.
constexpr wchar_t record_variable[] = L"TAVRIN_TEST_RECORD";
// Bounds the waits, so a child that never signals fails the test instead of blocking the run.
constexpr DWORD hang_guard_ms = 60000;

// The process id keeps simultaneous test runs apart: test process 4120 uses
// Local\tavrin-install-test-4120, visible within its own session.
std::wstring done_event(DWORD test_pid) { return L"Local\\tavrin-install-test-" + std::to_wstring(test_pid); }

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path program_path() {
    wchar_t path[MAX_PATH];
    return std::wstring(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// This test program also plays the installers it starts: with TAVRIN_TEST_RECORD set to
// "<test pid>|<file>" it writes its whole command line to the file, tells the test, and
// ends before any test runs. With "--child=install <test pid> <file>" it installs a copy of
// itself as a setup program, recorded the same way.
const bool child_role_done = [] {
    wchar_t value[1024];
    const DWORD n = ::GetEnvironmentVariableW(record_variable, value, 1024);
    // Zero means the variable is not set; 1024 or more means the value did not fit. Both fall
    // through to the command-line check.
    if (n > 0 && n < 1024) {
        const std::wstring text(value, n);
        // The first bar is the separator, since the process id is digits only: "4120|C:\r.txt"
        // splits into 4120 and C:\r.txt.
        const auto bar = text.find(L'|');
        std::ofstream(fs::path(text.substr(bar + 1)), std::ios::binary)
            << wide::to_utf8(::GetCommandLineW()).value_or("?");
        // The temporary stream above was closed at the end of its statement, so the record is
        // complete before the event is signalled.
        HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, done_event(std::stoul(text.substr(0, bar))).c_str());
        ::SetEvent(done);
        ::ExitProcess(0);
    }
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // Four arguments count the program name. Setting the variable here no longer affects this
    // process, but the installer it starts inherits it and takes the recording role.
    if (count == 4 && std::wstring_view(argv[1]) == L"--child=install") {
        ::SetEnvironmentVariableW(record_variable, (std::wstring(argv[2]) + L"|" + argv[3]).c_str());
        const std::string self = read_file(program_path());
        // A successful hand-over ends the process with status 0 inside this call, so statuses 2
        // and 3 tell the parent that the call returned.
        const auto refused =
            install_package({reinterpret_cast<const std::uint8_t*>(self.data()), self.size()}, fs::path());
        ::ExitProcess(refused.ok() ? 2 : 3);  // never reached when the installer was started
    }
    return false;
}();

struct recording {
    fs::path file = fs::temp_directory_path() / ("install-record-" + std::to_string(::GetCurrentProcessId()));
    // Manual reset: once signalled the event stays so, and a child that finishes before the parent
    // starts waiting is not missed.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, done_event(::GetCurrentProcessId()).c_str());
    // The event of an earlier recording may still be open in its child, and signalled.
    recording() { ::ResetEvent(done); }
    ~recording() {
        ::CloseHandle(done);
        fs::remove(file);
    }
    std::wstring variable() const { return std::to_wstring(::GetCurrentProcessId()) + L"|" + file.native(); }
};

// What the started program received after its own name, as the shell passed it.
std::string arguments_received(const std::string& line) {
    // Leaves end on the space after the program name. For "a b" /P with its quotes, the closing
    // quote is at 4, end is 5 and the result starts at 6, giving /P. The min keeps a quoted name
    // without arguments from running past the end.
    const auto end = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    return line.substr(std::min(end + 1, line.size()));
}

// The argument strings are those built for real installers, but the program is this test binary,
// so they are recorded rather than acted on. The space, the backslashes and the accented letter
// exercise quoting and UTF-8 conversion.
TEST(StartInstaller, PassesTheInstallerCommandLinesExactly) {
    ASSERT_FALSE(child_role_done);
    const std::vector<std::string> relaunch = {"--from-update", "C:\\Mes docs\\a b"};
    const auto program = wide::to_utf8(program_path().native()).value();
    const command_line cases[] = {
        {program, msi_command(R"(C:\Users\Zoé\AppData\Local\Temp\tavrin-update-1\TAVRIN-update.msi)", "C:\\Windows",
                              install_mode::passive, {}, relaunch)
                      .arguments},
        {program, setup_command(R"(C:\Temp\setup.exe)", install_mode::passive, {}, relaunch).arguments},
    };
    for (const auto& c : cases) {
        const recording r;
        ::SetEnvironmentVariableW(record_variable, r.variable().c_str());
        // The variable is set just for this call. Left in place, it would make the child of the
        // Install test record its command line instead of installing.
        const auto started = start_installer(c);
        ::SetEnvironmentVariableW(record_variable, nullptr);
        ASSERT_TRUE(started.ok()) << started.message();
        ASSERT_EQ(::WaitForSingleObject(r.done, hang_guard_ms), WAIT_OBJECT_0);
        EXPECT_EQ(arguments_received(read_file(r.file)), c.arguments);
    }
    EXPECT_FALSE(start_installer({"C:\\no\\such\\installer.exe", "/i"}).ok());
}

// Three processes take part: this test, the child that calls install_package, and the copy of this
// binary that the child writes and starts as the setup program. The record comes from the last
// one.
TEST(Install, StartsTheSetupProgramPassivelyAndEndsTheProcess) {
    const recording r;
    // CreateProcessW may modify the command line it is given, so it needs a writable buffer, not a
    // literal.
    std::wstring line = L"\"" + program_path().native() + L"\" --child=install " +
                        std::to_wstring(::GetCurrentProcessId()) + L" \"" + r.file.native() + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    ASSERT_EQ(::WaitForSingleObject(child.hProcess, hang_guard_ms), WAIT_OBJECT_0);
    // No role exits with 99, so a status that could not be read does not pass for success.
    DWORD status = 99;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    EXPECT_EQ(status, 0u);
    // The child does not wait for its installer, so its exit says nothing about the record; the
    // event does.
    ASSERT_EQ(::WaitForSingleObject(r.done, hang_guard_ms), WAIT_OBJECT_0);
    const std::string received = read_file(r.file);
    EXPECT_NE(received.find("tavrin-update-"), std::string::npos) << received;
    EXPECT_NE(received.find("TAVRIN-update-setup.exe"), std::string::npos) << received;
    const std::string pid = std::to_string(::GetCurrentProcessId());
    // What follows /ARGS is the child's own command line without its program name, ready for the
    // relaunch.
    EXPECT_EQ(arguments_received(received),
              "/P /R /UPDATE /ARGS --child=install " + pid + " " + wide::to_utf8(r.file.native()).value());
}

// The call runs in the test process itself, so merely coming back from it proves that the process
// was not ended.
TEST(Install, RefusesWhatIsNoInstallerWithoutEndingTheProcess) {
    const std::string script = "@echo off\r\n";
    const auto refused = install_package({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "the update package is not a Windows installer");
}

TEST(PackageKind, TakesWindowsInstallersOnly) {
    const std::string self = read_file(program_path());
    const std::string msi = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0');
    // The ELF literal is in two pieces because E is a hexadecimal digit and would otherwise be
    // read as part of the \x7f escape.
    for (const auto& [content, accepted] :
         {std::pair{self, true}, std::pair{msi, true}, std::pair{std::string("\x7f" "ELF") + std::string(100, '\0'), false},
          std::pair{std::string(), false}}) {
        const auto kind = check_package_kind({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
        EXPECT_EQ(kind.ok(), accepted) << content.size();
    }
    const auto p = current_platform();
    // Holds only for a build whose configured package kind is msi.
    EXPECT_EQ(p.os + "-" + p.arch + "-" + p.kind, "windows-x86_64-msi");
    EXPECT_EQ(running_executable(), program_path());
}

}  // namespace
}  // namespace tavrin::updater
