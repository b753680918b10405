#pragma once
// Printing the page (plugin:webview|print): on A4 portrait, through the system's print
// dialog, which also saves as PDF. The page's window.print() is not used: under WebKitGTK
// 2.50 it never reached the view's "print" signal here.

#include <webkit2/webkit2.h>

#include <functional>

#include "core/result.hpp"

namespace tavrin::platform {

// Prints what the view shows; `done` hears the end of the print job, or that the user
// cancelled the dialog (no failure), or why printing failed. UI thread.
void print_view(WebKitWebView* view, GtkWindow* parent, std::function<void(result<void>)> done);

}  // namespace tavrin::platform
