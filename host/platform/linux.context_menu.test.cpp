/*
 * Runs keep_editing_items on hand-built menus and compares what is left with what is expected.
 * menu_of turns a list of actions and states into a WebKit menu, items_of reads a menu back into
 * plain values, and a table of cases ties them together without a web view or a click.
 */
#include "platform/linux.context_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/linux.gobject_ptr.hpp"

namespace tavrin::platform {
namespace {

struct offered {
    WebKitContextMenuAction action;
    bool enabled = true;
};

struct shown {
    WebKitContextMenuAction action;
    std::string label;
    bool enabled;
    // Lets EXPECT_EQ compare whole vectors, so order, labels and states all count.
    bool operator==(const shown&) const = default;
};

WebKitContextMenu* menu_of(const std::vector<offered>& items) {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (const auto& [action, enabled] : items) {
        WebKitContextMenuItem* item = webkit_context_menu_item_new_from_stock_action(action);
        g_simple_action_set_enabled(G_SIMPLE_ACTION(webkit_context_menu_item_get_gaction(item)), enabled);
        // A new item's reference is floating and the menu takes it over, so nothing is released
        // here; the menu itself belongs to the caller.
        webkit_context_menu_append(menu, item);
    }
    return menu;
}

std::vector<shown> items_of(WebKitContextMenu* menu) {
    std::vector<shown> items;
    for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // the label is only readable through the GtkAction
        const char* label = gtk_action_get_label(webkit_context_menu_item_get_action(item));
        // A null label becomes an empty string below, as a std::string may not be built from a
        // null pointer.
        G_GNUC_END_IGNORE_DEPRECATIONS
        items.push_back({webkit_context_menu_item_get_stock_action(item), label ? label : "",
                         static_cast<bool>(g_action_get_enabled(webkit_context_menu_item_get_gaction(item)))});
    }
    return items;
}

TEST(ContextMenu, KeepsOnlyTheEditingItemsInFrenchAsWebKitEnabledThem) {
    struct menu_case {
        const char* what;
        std::vector<offered> items;
        std::vector<shown> left;  // empty: no menu
    };
    // The empty field mixes both kinds: of its nine items four stay, cut and copy still disabled,
    // while delete and paste as plain text go although they edit too. In the last case copy stays
    // and the inspector goes.
    const menu_case cases[] = {
        {"the page",
         {{WEBKIT_CONTEXT_MENU_ACTION_GO_BACK}, {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD}, {WEBKIT_CONTEXT_MENU_ACTION_STOP},
          {WEBKIT_CONTEXT_MENU_ACTION_RELOAD}},
         {}},
        {"a link",
         {{WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK}, {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW},
          {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK}, {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD}},
         {}},
        {"an empty field",
         {{WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI}, {WEBKIT_CONTEXT_MENU_ACTION_CUT, false},
          {WEBKIT_CONTEXT_MENU_ACTION_COPY, false}, {WEBKIT_CONTEXT_MENU_ACTION_PASTE},
          {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT}, {WEBKIT_CONTEXT_MENU_ACTION_DELETE, false},
          {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}, {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS},
          {WEBKIT_CONTEXT_MENU_ACTION_UNICODE}},
         {{WEBKIT_CONTEXT_MENU_ACTION_CUT, "Couper", false},
          {WEBKIT_CONTEXT_MENU_ACTION_COPY, "Copier", false},
          {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "Coller", true},
          {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "Tout sélectionner", true}}},
        {"selected text",
         {{WEBKIT_CONTEXT_MENU_ACTION_COPY}, {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
         {{WEBKIT_CONTEXT_MENU_ACTION_COPY, "Copier", true}}},
    };
    for (const auto& c : cases) {
        const gobject_ptr<WebKitContextMenu> menu(menu_of(c.items));
        // An empty expected list stands for a false answer, on which the signal handler shows no
        // menu.
        EXPECT_EQ(keep_editing_items(menu.get()), !c.left.empty()) << c.what;
        EXPECT_EQ(items_of(menu.get()), c.left) << c.what;
    }
}

}  // namespace
}  // namespace tavrin::platform
