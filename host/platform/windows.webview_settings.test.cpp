/*
 * Checks the desktop settings and the context menu filter against fake WebView2 objects. The
 * settings are applied directly to a fake that records each value by name, once as a current
 * runtime and once as one with the first interface only. The menu is tested through the handler
 * that attaching a view registers, so the registration is covered along with the filter.
 */
#include "platform/windows.webview_settings.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/windows.webview.hpp"
#include "webview2_fakes.hpp"

namespace tavrin::platform {
namespace {

TEST(WindowsWebViewSettings, TurnsTheBrowserOffAndSkipsWhatAnOlderRuntimeLacks) {
    const auto current = fakes::make<fakes::settings>();
    apply_desktop_settings(current.get());
    for (const char* off : {"AreBrowserAcceleratorKeysEnabled", "IsPasswordAutosaveEnabled", "IsGeneralAutofillEnabled",
                            "IsPinchZoomEnabled", "IsSwipeNavigationEnabled", "IsZoomControlEnabled", "AreDevToolsEnabled",
                            "AreHostObjectsAllowed", "IsStatusBarEnabled"}) {
        // Looked up before it is read: a map's operator[] would insert a missing name with a zero
        // value, which equals FALSE and would hide a setting never made.
        ASSERT_TRUE(current->values.contains(off)) << off;
        EXPECT_EQ(current->values[off], FALSE) << off;
    }
    EXPECT_EQ(current->values["IsWebMessageEnabled"], TRUE);

    // A runtime with the first settings interface only: those are set, nothing else is asked.
    const auto first = fakes::make<fakes::settings>(1);
    apply_desktop_settings(first.get());
    EXPECT_EQ(first->values["AreDevToolsEnabled"], FALSE);
    EXPECT_FALSE(first->values.contains("AreBrowserAcceleratorKeysEnabled"));
    EXPECT_FALSE(first->values.contains("IsPasswordAutosaveEnabled"));
}

// The context menu, raised through the bound view's own handler.
TEST(WindowsWebViewSettings, ContextMenuOffersOnlyTheEditingItemsInFieldsAndSelections) {
    auto view = fakes::make<fakes::view>();
    auto environment = fakes::make<fakes::environment>();
    // No callbacks are set: attaching and raising the menu need none of them.
    page_host host;
    auto bound = web_view::attach(
        host, {com::ptr<ICoreWebView2Environment>::share(environment.get()), com::ptr<ICoreWebView2>::share(view.get())},
        [] {});
    ASSERT_TRUE(bound) << bound.message();
    ASSERT_TRUE(view->on_ContextMenuRequested);

    constexpr auto command = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
    constexpr auto separator = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR;
    constexpr auto submenu = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU;
    struct offered {
        const wchar_t* name;
        COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind;
    };
    // One right click: where it lands, what the runtime offers there, and the names that must
    // remain, in their order.
    struct menu_case {
        const char* where;
        BOOL editable, selection;
        std::vector<offered> items;
        std::vector<std::wstring> left;  // empty: no menu at all
    };
    // None of these is an editing item, and with neither a field nor a selection the event is
    // handled before the items are looked at.
    const std::vector<offered> page{{L"back", command}, {L"forward", command}, {L"reload", command}, {L"other", separator},
                                    {L"saveAs", command}, {L"print", command}, {L"inspectElement", command}};
    // Names must match whole: copyLinkToClipboard is not copy, and pasteAndMatchStyle goes
    // although paste stays. In the last case the field is editable, but its paste is a submenu, so
    // nothing is left and the menu is suppressed.
    const menu_case cases[] = {
        {"the page", FALSE, FALSE, page, {}},
        {"a link", FALSE, FALSE, {{L"openLinkInNewWindow", command}, {L"copyLinkToClipboard", command}}, {}},
        {"a field",
         TRUE,
         FALSE,
         {{L"emoji", command}, {L"undo", command}, {L"redo", command}, {L"other", separator}, {L"cut", command},
          {L"copy", command}, {L"paste", command}, {L"pasteAndMatchStyle", command}, {L"selectAll", command},
          {L"other", separator}, {L"spellCheck", submenu}, {L"inspectElement", command}},
         {L"cut", L"copy", L"paste", L"selectAll"}},
        {"selected text", FALSE, TRUE, {{L"copy", command}, {L"other", command}, {L"print", command}}, {L"copy"}},
        {"a field offering nothing to edit", TRUE, FALSE, {{L"emoji", command}, {L"paste", submenu}}, {}},
    };
    for (const auto& c : cases) {
        auto args = fakes::make<fakes::context_menu_args>(c.editable, c.selection);
        for (const auto& item : c.items) args->items->items.push_back(fakes::make<fakes::menu_item>(item.name, item.kind));
        // The filter removes items from the args' own collection, which is why the remainder is
        // read back from there.
        view->on_ContextMenuRequested->Invoke(view.get(), args.get());
        EXPECT_EQ(args->handled, c.left.empty() ? TRUE : FALSE) << c.where;
        // A suppressed menu is judged by the handled flag alone, as its items may be untouched:
        // the page's list is never filtered.
        if (c.left.empty()) continue;
        std::vector<std::wstring> left;
        for (const auto& item : args->items->items) left.push_back(item->name);
        EXPECT_EQ(left, c.left) << c.where;
    }
}

}  // namespace
}  // namespace tavrin::platform
