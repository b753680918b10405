#pragma once
// Printing from the page (window.print()): WebKit asks, the host sets an A4 portrait page
// and lets WebKit run the system's print dialog, which also saves as PDF.

#include <webkit2/webkit2.h>

namespace tavrin::platform {

void allow_printing(WebKitWebView* view);

}  // namespace tavrin::platform
