#pragma once
// WebKit's context menu cut down to what a desktop program offers: nothing outside editable
// fields and selected text, and there only cut, copy, paste and select all, in French
// whatever the system's language (WebKit's own labels follow the locale, English here).

#include <webkit2/webkit2.h>

namespace tavrin::platform {

// Keeps the view's context menus to the editing items. UI thread.
void limit_context_menu(WebKitWebView* view);

// Replaces the menu's items with its editing items, labelled in French, each enabled as
// WebKit had it; false when none was there (then no menu is shown).
bool keep_editing_items(WebKitContextMenu* menu);

}  // namespace tavrin::platform
