/*
 * Tests the handover to a successor with real processes, by having this executable start copies of
 * itself. A global initialiser reads the command line before gtest runs: a copy with a role does
 * its work and exits there, while an ordinary start goes on to the tests. The processes meet
 * through named events that carry the test process's id. Results come back as files in the
 * temporary directory, read only after the done event.
 */
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>

#include "core/windows.wide.hpp"
#include "process/restart.hpp"

namespace tavrin::process {
namespace {

namespace fs = std::filesystem;

// This test program also plays the processes the tests start: "--child=<role>" first on
// its command line picks the role, before any test runs.
std::wstring event_name(DWORD test_pid, const wchar_t* what) {
    // The id keeps test programs running at the same time apart: for process 42, "ready" gives
    // Local\tavrin-restart-test-42-ready.
    return L"Local\\tavrin-restart-test-" + std::to_wstring(test_pid) + L"-" + what;
}

void signal(DWORD test_pid, const wchar_t* what) {
    HANDLE e = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, event_name(test_pid, what).c_str());
    ::SetEvent(e);
    ::CloseHandle(e);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string program_path() {
    wchar_t path[MAX_PATH];
    return wide::to_utf8(std::wstring(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH))).value();
}

// Roles: "record <test pid> <file> args…" writes the arguments it received, one per line;
// "predecessor <test pid> <dir>" starts its successor and ends when the test releases it;
// "successor <test pid> <dir>" waits for its predecessor, then copies <dir>/marker to
// <dir>/seen.
const bool child_role_done = [] {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // The program, role, test id and path make four entries, so argv[2] and argv[3] exist below.
    // An ordinary start, also one with gtest flags, returns false here.
    if (count < 4 || std::wstring_view(argv[1]).substr(0, 8) != L"--child=") return false;
    const std::wstring role(argv[1] + 8);
    const DWORD test_pid = std::stoul(argv[2]);
    const fs::path where = argv[3];
    if (role == L"record") {
        std::ofstream out(where, std::ios::binary);
        for (int i = 4; i < count; ++i) out << wide::to_utf8(argv[i]).value_or("?") << "\n";
    } else if (role == L"predecessor") {
        const std::vector<std::string> args = {"--child=successor", std::to_string(test_pid),
                                               wide::to_utf8(where.native()).value()};
        // After a failed start nobody signals ready, so the test fails when its wait runs out.
        if (!spawn_successor(program_path(), args)) ::ExitProcess(1);
        // Staying alive here is what keeps the successor blocked in await_predecessor.
        HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, event_name(test_pid, L"release").c_str());
        ::WaitForSingleObject(release, INFINITE);
        ::ExitProcess(0);
    } else if (role == L"successor") {
        // Signalled before the wait, because the test writes the marker only after ready. A
        // successor that did not wait could look for the marker too early and copy nothing.
        signal(test_pid, L"ready");
        await_predecessor();
        // With size 0 the call returns the length needed, which is nonzero only if the variable is
        // still set; the suffix then breaks the test's comparison.
        std::ofstream(where / "seen", std::ios::binary)
            << read_file(where / "marker")
            << (::GetEnvironmentVariableW(L"TAVRIN_PREDECESSOR_HANDLE", nullptr, 0) ? " (handover left)" : "");
    }
    // The output streams are closed by now, so the file is complete when the test wakes. The
    // predecessor role has already exited and does not signal done.
    signal(test_pid, L"done");
    ::ExitProcess(0);
}();

// Create this before starting a child, since children only open the events by name.
struct events {
    HANDLE ready = make(L"ready"), release = make(L"release"), done = make(L"done");
    ~events() {
        for (HANDLE e : {ready, release, done}) ::CloseHandle(e);
    }
    // The event of an earlier test may still be open in its child, and signalled.
    static HANDLE make(const wchar_t* what) {
        // Manual reset: once set, an event stays signalled. If the name already exists, the
        // initial state passed here is ignored, hence the reset.
        HANDLE e = ::CreateEventW(nullptr, TRUE, FALSE, event_name(::GetCurrentProcessId(), what).c_str());
        ::ResetEvent(e);
        return e;
    }
};

// Bounds the tests' own waits, so a stuck child becomes a failure.
constexpr DWORD hang_guard_ms = 60000;

TEST(Restart, PassesEveryArgumentThroughTheCommandLineUnchanged) {
    ASSERT_FALSE(child_role_done);
    const events e;
    const fs::path record = fs::temp_directory_path() / ("restart-args-" + std::to_string(::GetCurrentProcessId()));
    const std::vector<std::string> table = {
        "plain", "", "a b", "tab\there", R"(C:\dir\)", R"(C:\my dir\)", R"(say "hi")", R"(a\"b)", R"(a\\b c)",
        "\"", "clé 𝄞", "--flag=\"x y\""};
    // These take argv[1] to argv[3] in the child, so the table starts at argv[4], where the record
    // role begins writing.
    std::vector<std::string> args = {"--child=record", std::to_string(::GetCurrentProcessId()),
                                     wide::to_utf8(record.native()).value()};
    args.insert(args.end(), table.begin(), table.end());
    ASSERT_TRUE(spawn_successor(program_path(), args).ok());
    ASSERT_EQ(::WaitForSingleObject(e.done, hang_guard_ms), WAIT_OBJECT_0);
    // The empty argument becomes an empty line, so losing it would show.
    std::string expected;
    for (const auto& a : table) expected += a + "\n";
    EXPECT_EQ(read_file(record), expected);
    fs::remove(record);
}

TEST(Restart, TheSuccessorGoesOnOnlyOnceThePredecessorHasEnded) {
    const events e;
    const fs::path dir = fs::temp_directory_path() / ("restart-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    // Not const, as CreateProcessW may write to the command line buffer.
    std::wstring line = L"\"" + fs::path(program_path()).native() + L"\" --child=predecessor " +
                        std::to_wstring(::GetCurrentProcessId()) + L" \"" + dir.native() + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION predecessor{};
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &predecessor));
    // The successor has started and is about to wait; what it reads afterwards must be what
    // the predecessor left when it ended.
    ASSERT_EQ(::WaitForSingleObject(e.ready, hang_guard_ms), WAIT_OBJECT_0);
    // The temporary stream closes at the end of this statement, so the marker is on disk before
    // the predecessor is released.
    std::ofstream(dir / "marker") << "predecessor ended";
    ::SetEvent(e.release);
    EXPECT_EQ(::WaitForSingleObject(predecessor.hProcess, hang_guard_ms), WAIT_OBJECT_0);
    ::CloseHandle(predecessor.hThread);
    ::CloseHandle(predecessor.hProcess);
    // The test holds no handle to the successor, so this event is how it learns that seen is
    // written.
    ASSERT_EQ(::WaitForSingleObject(e.done, hang_guard_ms), WAIT_OBJECT_0);
    EXPECT_EQ(read_file(dir / "seen"), "predecessor ended");
    fs::remove_all(dir);
}

TEST(Restart, WithoutAUsableHandoverNothingIsAwaitedAndTheVariableGoes) {
    // This event is never signalled, so waiting on it by mistake would hang the test.
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE self = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self, SYNCHRONIZE, FALSE,
                      0);
    // "abc", "-1" and the trailing x fail to parse as a whole unsigned number, and 0 is refused.
    // The event is no process, and self lacks the query right, so GetProcessId gives 0 for both.
    // Forty sevens exceed the 32-character buffer, yet the variable must still go.
    for (const std::wstring& value :
         {std::wstring(L"abc"), std::wstring(L"-1"), std::wstring(L"0"), std::wstring(L"18446744073709551615"),
          std::to_wstring(reinterpret_cast<std::uintptr_t>(event)) + L"x",
          std::to_wstring(reinterpret_cast<std::uintptr_t>(event)),
          std::to_wstring(reinterpret_cast<std::uintptr_t>(self)), std::wstring(40, L'7')}) {
        ::SetEnvironmentVariableW(L"TAVRIN_PREDECESSOR_HANDLE", value.c_str());
        await_predecessor();
        EXPECT_EQ(::GetEnvironmentVariableW(L"TAVRIN_PREDECESSOR_HANDLE", nullptr, 0), 0u)
            << wide::to_utf8(value).value();
    }
    ::CloseHandle(event);
    ::CloseHandle(self);
    await_predecessor();  // no variable at all
}

}  // namespace
}  // namespace tavrin::process
