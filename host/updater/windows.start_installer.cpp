/*
 * Converts an installer's command line to UTF-16 and hands it to the shell, turning the shell's
 * numeric answer into a result.
 */
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "core/windows.wide.hpp"
#include "updater/windows.start_installer.hpp"

namespace tavrin::updater {

result<void> start_installer(const command_line& command) {
    const auto program = wide::from_utf8(command.program);
    const auto arguments = wide::from_utf8(command.arguments);
    if (!program || !arguments) return fail("the installer's command line is not valid UTF-8");
    // The returned HINSTANCE is not a real handle, just a number to compare, hence the cast to an
    // integer.
    const auto code = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", program->c_str(), arguments->c_str(), nullptr, SW_SHOW));
    // Values above 32 mean success; the others are error codes.
    if (code > 32) return {};
    return fail("could not start " + command.program + ": Windows error code " + std::to_string(code));
}

}  // namespace tavrin::updater
