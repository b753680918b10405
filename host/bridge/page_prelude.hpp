#pragma once

#include <string>
#include <string_view>

namespace tavrin::bridge {

// For web views without a web process module of ours (WebView2): the script that runs
// before page_script() and gives it the same native post(message, attached, answer), over
// chrome.webview's messages in the forms of page_envelope.hpp. It does nothing outside the
// top frame of a document on `app_origin`.
std::string page_prelude(std::string_view app_origin);

}  // namespace tavrin::bridge
