/*
 * Names the update target of this build and finds the path of the running program.
 */
#include <windows.h>

#include "config/app_config.hpp"
#include "updater/platform.hpp"

namespace tavrin::updater {

platform current_platform() {
#if !defined(__x86_64__)
#error "only x86-64 Windows builds are released: name other processors for the update targets"
#endif
    return {"windows", "x86_64", std::string(config::package_kind)};
}

std::filesystem::path running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A truncated path returns the full buffer size, so only a smaller count proves it
        // complete. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (n < path.size()) return path.substr(0, n);
        path.resize(path.size() * 2);
    }
}

}  // namespace tavrin::updater
