#pragma once
// Where the web view may go: the view and its frames stay on the app origin (or a blank
// page), so nothing else can reach the bridge; new windows on http(s) go to the browser.

#include <string_view>

#include "config/app_config.hpp"

namespace tavrin::platform {

bool navigation_allowed(std::string_view uri, std::string_view app_origin);
inline bool navigation_allowed(std::string_view uri) { return navigation_allowed(uri, config::app_origin); }
// Whether a new-window request goes to the browser: an http(s) address off the app origin.
// The app origin's own pages never open there (on Windows it is a plain-http origin, which
// the browser would look up on the loopback address).
bool opens_in_browser(std::string_view uri, std::string_view app_origin);
inline bool opens_in_browser(std::string_view uri) { return opens_in_browser(uri, config::app_origin); }

}  // namespace tavrin::platform
