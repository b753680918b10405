#pragma once
// Whether a page may run a command: the host's own commands from the main window's pages
// on the app origin; service commands when their allow-list row (the table's admitted_in,
// bridge/registry.hpp) admits the calling window and the page is on the app origin;
// everything else refused. The app origin is the web view's (config::app_origin in the
// program; the Windows one in the Chromium lane). The rows are fixed at build time: nothing
// at run time widens them.

#include <string_view>

#include "bridge/registry.hpp"

namespace tavrin::acl {

result<const bridge::entry*> admit(const bridge::registry& known, std::string_view command,
                                   const bridge::caller& from, std::string_view app_origin);

// Glob matching with '*' (any run) and '?' (one character).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tavrin::acl
