#pragma once
// What keeps WebView2 a desktop program's surface rather than a browser's: the settings that
// turn the browser's keys, zoom, swipe and password store off, and the context menu cut
// down to the editing items. Called from the web view's set-up (windows.webview.cpp).

#include <WebView2.h>

namespace tavrin::platform {

// Applies every setting the program needs; the interfaces an older runtime lacks are skipped.
void apply_desktop_settings(ICoreWebView2Settings* settings);

// ContextMenuRequested: nothing outside editable fields and selected text; in those, only
// the editing items. The runtime shows no menu once the event is handled or left empty.
HRESULT filter_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace tavrin::platform
