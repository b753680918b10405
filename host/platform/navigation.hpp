#pragma once
// Where the web view may go: the view and its frames stay on the app origin (or a blank
// page), so nothing else can reach the bridge; new windows on http(s) go to the browser.

#include <string_view>

#include "config/app_config.hpp"

namespace tavrin::platform {

bool navigation_allowed(std::string_view uri, std::string_view app_origin);
inline bool navigation_allowed(std::string_view uri) { return navigation_allowed(uri, config::app_origin); }
// An http(s) address, the only kind a new-window request hands to the browser.
bool is_web_url(std::string_view uri);

}  // namespace tavrin::platform
