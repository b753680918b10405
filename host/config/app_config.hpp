#pragma once
// The embedded configuration: everything about the program that is fixed at build time.

#include <string_view>

namespace tavrin::config {

inline constexpr std::string_view product_name = "TAVRIN";
inline constexpr std::string_view version = TAVRIN_VERSION;
inline constexpr std::string_view identifier = "com.tavrin.app";
inline constexpr std::string_view description = "TAVRIN — SaaS souverain de gestion immobilière";

// The kind of package this build ships as (the updater's targets, `plugin:app|bundle_type`):
// a Windows Installer package on Windows, a single program file on Linux.
#ifdef _WIN32
inline constexpr std::string_view package_kind = "msi";
#else
inline constexpr std::string_view package_kind = "appimage";
#endif

// The private origin the bundle is served from; 'self' of the page's policy. WebKitGTK
// serves it as a scheme of its own; WebView2 reaches it as a plain-http origin on a
// localhost sub-domain, answered by the host before any network is asked (the Chromium lane
// of the tests serves its page there too).
inline constexpr std::string_view webview2_app_origin = "http://tavrin.localhost";
#ifdef _WIN32
inline constexpr std::string_view app_origin = webview2_app_origin;
inline constexpr std::string_view start_url = "http://tavrin.localhost/index.html";
#else
inline constexpr std::string_view app_scheme = "tavrin";
inline constexpr std::string_view app_origin = "tavrin://localhost";
inline constexpr std::string_view start_url = "tavrin://localhost/index.html";
#endif

struct window_settings {
    std::string_view label;
    std::string_view title;
    int width, height;
    int min_width, min_height;
    bool decorations;
    bool resizable;
};

inline constexpr window_settings main_window{
    .label = "main",
    .title = "TAVRIN",
    .width = 1400,
    .height = 900,
    .min_width = 960,
    .min_height = 640,
    .decorations = false,
    .resizable = true,
};

}  // namespace tavrin::config
