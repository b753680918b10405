/*
 * Sets up a WebView2 view for use as a program's surface and trims its context menu. The settings
 * are applied once to the settings object; the menu filter runs each time a menu is asked for,
 * first looking at what was clicked and then at each item offered. Where the target or the items
 * cannot be read, the menu is suppressed.
 */
#include "platform/windows.webview_settings.hpp"

#include <array>
#include <string_view>

#include "platform/windows.com.hpp"

namespace tavrin::platform {

void apply_desktop_settings(ICoreWebView2Settings* settings) {
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_IsScriptEnabled(TRUE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    // Later settings live on later interfaces of the same object. Each is asked for separately, so
    // a runtime that lacks one still gets the others.
    auto shared = com::ptr<ICoreWebView2Settings>::share(settings);
    // F5, Ctrl+R, Ctrl+F, Ctrl+P, Alt+Left and the rest are the browser's, not ours; the
    // page's own keys still reach it.
    if (auto keys = shared.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
        keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    // What the user types (the vault's passwords above all) never goes into the runtime's
    // stores, which live outside the encrypted replica.
    if (auto autofill = shared.as<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
        autofill->put_IsPasswordAutosaveEnabled(FALSE);
        autofill->put_IsGeneralAutofillEnabled(FALSE);
    }
    if (auto pinch = shared.as<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5)) pinch->put_IsPinchZoomEnabled(FALSE);
    if (auto swipe = shared.as<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6)) swipe->put_IsSwipeNavigationEnabled(FALSE);
}

namespace {

// The runtime's names of the editing items, the only ones kept.
bool is_editing_item(std::wstring_view name) {
    static constexpr std::array<std::wstring_view, 4> kept{L"cut", L"copy", L"paste", L"selectAll"};
    for (const auto item : kept)
        if (name == item) return true;
    return false;
}

// A target or property that cannot be read counts as neither editable nor selected, so failure
// means no menu.
bool wants_editing_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
    com::ptr<ICoreWebView2ContextMenuTarget> target;
    if (FAILED(args->get_ContextMenuTarget(target.put())) || !target) return false;
    BOOL editable = FALSE, selection = FALSE;
    if (FAILED(target->get_IsEditable(&editable))) editable = FALSE;
    if (FAILED(target->get_HasSelection(&selection))) selection = FALSE;
    return editable || selection;
}

// The kind is checked before the name, so a separator or submenu goes even if it is called paste.
bool keeps(ICoreWebView2ContextMenuItem* item) {
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind{};
    if (FAILED(item->get_Kind(&kind)) || kind != COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND) return false;
    com::co_string name;
    return SUCCEEDED(item->get_Name(name.put())) && is_editing_item(name.view());
}

}  // namespace

HRESULT filter_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
    com::ptr<ICoreWebView2ContextMenuItemCollection> items;
    UINT32 count = 0;
    if (!wants_editing_menu(args) || FAILED(args->get_MenuItems(items.put())) || !items || FAILED(items->get_Count(&count))) {
        args->put_Handled(TRUE);
        return S_OK;
    }
    UINT32 left = 0;
    // Runs from the end because a removal shifts the items after it, while the indexes still to
    // come stay valid. With three items i is 2, 1, 0; with none the body never runs and the
    // unsigned index does not wrap into it.
    for (UINT32 i = count; i-- > 0;) {
        com::ptr<ICoreWebView2ContextMenuItem> item;
        const bool kept = SUCCEEDED(items->GetValueAtIndex(i, item.put())) && item && keeps(item.get());
        if (kept)
            ++left;
        else
            items->RemoveValueAtIndex(i);
    }
    // With nothing kept, the event is marked handled so that no empty menu appears.
    if (left == 0) args->put_Handled(TRUE);
    return S_OK;
}

}  // namespace tavrin::platform
