#pragma once
// The options the web view environment is created with. mingw-w64 cannot build the SDK's
// own options class (it needs WRL), so this is ours: the runtime version the SDK targets, the
// deployment's browser arguments (config/local_network.hpp: Chromium's local-network checks
// off for services on the local network, nothing for public ones), French, no single sign-on
// with the Windows account.

#include <WebView2.h>

#include "platform/windows.com.hpp"

namespace tavrin::platform {

com::ptr<ICoreWebView2EnvironmentOptions> environment_options();

}  // namespace tavrin::platform
