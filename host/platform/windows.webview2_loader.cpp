/*
 * Loads the WebView2 loader DLL from a given folder and hands out its environment function, and
 * finds the folder the running program is in.
 */
#include "platform/windows.webview2_loader.hpp"

#include <string>

namespace tavrin::platform {

result<webview2_loader> webview2_loader::load(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / webview2_loader_name;
    // A full path with these flags: no search, and the DLL's own imports from its folder
    // and System32 alone.
    HMODULE module =
        ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        return fail("the WebView2 loader could not be loaded from " + file.string() + " (error " +
                    std::to_string(::GetLastError()) + ")");
    auto create = reinterpret_cast<create_environment_fn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!create) {
        ::FreeLibrary(module);
        return fail("the WebView2 loader " + file.string() + " has no CreateCoreWebView2EnvironmentWithOptions");
    }
    // The module is not freed on this path, as the function pointer is valid only while the DLL is
    // loaded.
    return webview2_loader{create};
}

std::filesystem::path program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path too long for the buffer is cut and the buffer's full size returned, so only a
        // smaller length is a whole path. Otherwise the buffer doubles: 260, 520, 1040.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

}  // namespace tavrin::platform
