#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <charconv>
#include <memory>
#include <string_view>

#include "core/command_line.hpp"
#include "core/windows.wide.hpp"
#include "process/invocation.hpp"
#include "process/restart.hpp"

namespace tavrin::process {
namespace {

constexpr std::wstring_view handover_variable = L"TAVRIN_PREDECESSOR_HANDLE";

struct close_handle {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using handle = std::unique_ptr<void, close_handle>;

std::string failure(const std::string& path, DWORD code) {
    return "could not restart " + path + ": Windows error code " + std::to_string(code);
}

// This process's environment block without any handover of its own, plus `extra`.
std::wstring environment_with(const std::wstring& extra) {
    std::wstring block;
    const std::wstring prefix = std::wstring(handover_variable) + L"=";
    if (const LPWCH all = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = all; *entry; entry += std::wcslen(entry) + 1) {
            if (std::wstring_view(entry).starts_with(prefix)) continue;
            block.append(entry).push_back(L'\0');
        }
        ::FreeEnvironmentStringsW(all);
    }
    block.append(extra).push_back(L'\0');
    return block;
}

}  // namespace

// argv is in the ANSI code page on Windows; the wide command line keeps every character.
invocation read_invocation(int, char**) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    invocation started_as{wide::to_utf8(path).value_or(""), {}};
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; args && i < count; ++i) started_as.arguments.push_back(wide::to_utf8(args[i]).value_or(""));
    ::LocalFree(args);
    return started_as;
}

// The successor inherits one handle, to this process, through which it waits for our end.
result<void> spawn_successor(const std::string& path, const std::vector<std::string>& args) {
    const auto program = wide::from_utf8(path);
    auto line = wide::from_utf8(tavrin::command_line::quote_argument(path) +
                                (args.empty() ? "" : " " + tavrin::command_line::join_arguments(args)));
    if (!program || !line) return fail("could not restart " + path + ": the command line is not valid UTF-8");

    HANDLE raw = nullptr;
    // Waiting needs SYNCHRONIZE; the successor's check that the handle names another process
    // (GetProcessId) needs the query right.
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &raw,
                           SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
        return fail(failure(path, ::GetLastError()));
    const handle self(raw);
    auto environment = environment_with(std::wstring(handover_variable) + L"=" +
                                        std::to_wstring(reinterpret_cast<std::uintptr_t>(raw)));

    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size))
        return fail(failure(path, ::GetLastError()));
    // Only this handle is inherited, none of the others this process holds.
    const bool listed = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &raw,
                                                    sizeof raw, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION started{};
    const bool ok = listed && ::CreateProcessW(program->c_str(), line->data(), nullptr, nullptr, TRUE,
                                               EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                               environment.data(), nullptr, &startup.StartupInfo, &started);
    const DWORD code = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!ok) return fail(failure(path, code));
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return {};
}

void await_predecessor() {
    wchar_t text[32];
    const DWORD length = ::GetEnvironmentVariableW(handover_variable.data(), text, 32);
    if (length == 0) return;
    // Our own children (a later restart) are not successors.
    ::SetEnvironmentVariableW(handover_variable.data(), nullptr);
    if (length >= 32) return;
    const std::string digits = wide::to_utf8(std::wstring_view(text, length)).value_or("");
    std::uintptr_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0) return;
    const auto predecessor = reinterpret_cast<HANDLE>(value);
    // Only a handle to another process is waited on; anything else is not ours to touch.
    const DWORD id = ::GetProcessId(predecessor);
    if (id == 0 || id == ::GetCurrentProcessId()) return;
    ::WaitForSingleObject(predecessor, INFINITE);
    ::CloseHandle(predecessor);
}

}  // namespace tavrin::process
