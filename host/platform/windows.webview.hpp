#pragma once
// The web view on WebView2 (the class is webview.hpp's): the environment with its profile,
// the bundle served at the app origin, the bridge over chrome.webview, and the rules that
// keep the view on the app origin (windows.webview.cpp).

#include <WebView2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/page_envelope.hpp"
#include "platform/message_exchange.hpp"
#include "platform/webview.hpp"
#include "platform/window.hpp"
#include "platform/windows.com.hpp"

namespace tavrin::platform {

// Starts making an environment: CreateCoreWebView2EnvironmentWithOptions or a stand-in.
// A failure it returns means the handler will never be called.
using environment_factory = std::function<HRESULT(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// The factory of the WebView2 loader in the program's folder; fails when there is none.
result<environment_factory> installed_environment();

// The window's web view comes from an environment factory: the installed loader's, or a
// stand-in; a failure instead of one is the failure of the window (window.hpp).
struct web_view_source {
    // Implicit: a factory, or the loader's answer (a factory or why there is none), is a source as it is.
    // NOLINTNEXTLINE(google-explicit-constructor)
    web_view_source(result<environment_factory> environment) : environment(std::move(environment)) {}
    // NOLINTNEXTLINE(google-explicit-constructor)
    web_view_source(environment_factory factory) : environment(std::move(factory)) {}
    // NOLINTNEXTLINE(google-explicit-constructor)
    web_view_source(error failure) : environment(std::move(failure)) {}
    result<environment_factory> environment;
};

// The most files one drop hands to the host.
inline constexpr std::uint32_t max_dropped_files = 4096;

// What the window's controller gives the view to be made of (webview.hpp's web_view::attach).
struct web_view_environment {
    com::ptr<ICoreWebView2Environment> environment;
    com::ptr<ICoreWebView2> view;
};

}  // namespace tavrin::platform
