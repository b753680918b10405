// Needs a display: scripts/with-session provides one.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>

#include "core/linux.gobject_ptr.hpp"
#include "platform/window.hpp"

namespace {

struct seen {
    std::string title, text, detail;
};

// Reads the dialog once it is up, then presses its OK button as the user would.
gboolean read_and_close(gpointer data) {
    using tavrin::gchar_ptr;
    // The list is the caller's to free, but the windows in it still belong to GTK.
    const tavrin::glist_ptr windows(gtk_window_list_toplevels());
    for (GList* w = windows.get(); w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        auto* out = static_cast<seen*>(data);
        gchar* text = nullptr;
        gchar* detail = nullptr;
        g_object_get(w->data, "text", &text, "secondary-text", &detail, nullptr);
        // g_object_get hands out copies of string properties, so both have to be freed here.
        const gchar_ptr owned_text(text), owned_detail(detail);
        out->title = gtk_window_get_title(GTK_WINDOW(w->data));
        out->text = text ? text : "";
        out->detail = detail ? detail : "";
        // This ends gtk_dialog_run, after which the dialog is destroyed, so the texts are copied
        // first.
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
    }
    // The dialog is not up yet: the timer fires again.
    return G_SOURCE_CONTINUE;
}

TEST(StartupError, ShowsTheHeadingAndTheErrorUntilTheUserClosesIt) {
    seen dialog;
    // The timer is set before the call because show_startup_error blocks in the dialog's own loop,
    // and that loop is what runs it.
    g_timeout_add(50, read_and_close, &dialog);
    tavrin::platform::show_startup_error("error while running TAVRIN: cannot create the folder /x/logs: not a folder");
    EXPECT_EQ(dialog.title, "TAVRIN");
    EXPECT_EQ(dialog.text, "TAVRIN n’a pas pu démarrer.");
    EXPECT_EQ(dialog.detail, "error while running TAVRIN: cannot create the folder /x/logs: not a folder");
}

}  // namespace
