#pragma once
// Microsoft's WebView2 loader (WebView2Loader.dll, from the SDK), taken only from the
// program's own folder: never from the DLL search path, where anything could stand in for
// it. It finds the installed runtime and starts the environment.

#include <WebView2.h>

#include <filesystem>

#include "core/result.hpp"

namespace tavrin::platform {

inline constexpr wchar_t webview2_loader_name[] = L"WebView2Loader.dll";

struct webview2_loader {
    using create_environment_fn = HRESULT(STDMETHODCALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
    // CreateCoreWebView2EnvironmentWithOptions of the loaded DLL, which stays loaded.
    create_environment_fn create_environment = nullptr;

    // The loader from `folder` (its dependencies from there and System32 only). Fails when
    // the file is missing, is not a loadable DLL, or lacks the function.
    static result<webview2_loader> load(const std::filesystem::path& folder);
};

// The folder of the running program.
std::filesystem::path program_folder();

}  // namespace tavrin::platform
