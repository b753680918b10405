#pragma once
// Whether a page may run a command: the host's own commands from the main window's pages
// on the app origin; service commands when the allow-list admits them for the calling
// window and the page is on the app origin; everything else refused. The app origin is
// the web view's (config::app_origin in the program; the Windows one in the Chromium lane).

#include <string_view>

#include "bridge/registry.hpp"

namespace tavrin::acl {

result<const bridge::entry*> admit(const bridge::registry& known, std::string_view command,
                                   const bridge::caller& from, std::string_view app_origin);

}  // namespace tavrin::acl
