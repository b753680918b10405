#pragma once
// Printing the page: on A4 portrait, through the system's print dialog (which also saves
// as PDF), either when the host is asked (plugin:webview|print) or from window.print().

#include <webkit2/webkit2.h>

#include <functional>

#include "core/result.hpp"

namespace tavrin::platform {

// Lets window.print() reach the print dialog with the host's page settings.
void allow_printing(WebKitWebView* view);

// Prints what the view shows; `done` hears the end of the print job, or that the user
// cancelled the dialog (no failure), or why printing failed. UI thread.
void print_view(WebKitWebView* view, GtkWindow* parent, std::function<void(result<void>)> done);

}  // namespace tavrin::platform
