#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "core/windows.wide.hpp"
#include "shell/shell_open.hpp"

namespace tavrin::shell {

// ShellExecuteW runs programs and opens files as readily as it opens links, so the scope
// is checked here too, whoever calls.
result<void> open_with_default_handler(const std::string& url) {
    if (!in_open_scope(url)) return fail("could not open " + url + ": not a web, mail or phone address");
    const auto target = wide::from_utf8(url);
    if (!target) return fail("could not open " + url + ": not valid UTF-8");
    const auto code = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values above 32 mean success; the others are error codes.
    if (code > 32) return {};
    return fail("could not open " + url + ": Windows error code " + std::to_string(code));
}

}  // namespace tavrin::shell
