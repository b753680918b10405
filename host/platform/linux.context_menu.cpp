/*
 * Answers WebKit's context-menu signal by rebuilding the menu from its editing items or
 * suppressing it. limit_context_menu connects the handler, the handler looks at what was clicked,
 * and keep_editing_items reads the old items, empties the menu and fills it again with the same
 * actions under fixed labels.
 */
#include "platform/linux.context_menu.hpp"

#include <array>
#include <vector>

namespace tavrin::platform {
namespace {

struct editing_item {
    WebKitContextMenuAction action;
    const char* label;
};
constexpr std::array<editing_item, 4> editing_items{{
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "Couper"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Copier"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Coller"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Tout sélectionner"},
}};

const editing_item* editing(WebKitContextMenuItem* item) {
    const auto action = webkit_context_menu_item_get_stock_action(item);
    for (const auto& candidate : editing_items)
        if (candidate.action == action) return &candidate;
    return nullptr;
}

bool enabled(WebKitContextMenuItem* item) {
    GAction* action = webkit_context_menu_item_get_gaction(item);
    // An item without an action has no state to read and counts as enabled.
    return !action || g_action_get_enabled(action);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
    const bool wanted = webkit_hit_test_result_context_is_editable(hit) || webkit_hit_test_result_context_is_selection(hit);
    return !(wanted && keep_editing_items(menu));  // TRUE: no menu
}

}  // namespace

void limit_context_menu(WebKitWebView* view) { g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr); }

bool keep_editing_items(WebKitContextMenu* menu) {
    struct kept {
        const editing_item* item;
        bool enabled;
    };
    // Action and state are noted before the menu is emptied, since removal may free the items; the
    // table entries pointed to are static. The order is that of WebKit's menu, not of the table.
    std::vector<kept> found;
    for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        if (const auto* known = editing(item)) found.push_back({known, enabled(item)});
    }
    webkit_context_menu_remove_all(menu);
    for (const auto& [item, on] : found) {
        WebKitContextMenuItem* french = webkit_context_menu_item_new_from_stock_action_with_label(item->action, item->label);
        // The new item does not take over the old one's state, so it is set by hand.
        if (GAction* action = webkit_context_menu_item_get_gaction(french); action && G_IS_SIMPLE_ACTION(action))
            g_simple_action_set_enabled(G_SIMPLE_ACTION(action), on);
        webkit_context_menu_append(menu, french);
    }
    return !found.empty();
}

}  // namespace tavrin::platform
