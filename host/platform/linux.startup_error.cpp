#include <gtk/gtk.h>

#include "platform/window.hpp"

namespace tavrin::platform {

void show_startup_error(const std::string& message) {
    // The error may come before the toolkit was prepared; then it is prepared here.
    if (!gtk_init_check(nullptr, nullptr)) return;
    const std::string heading(startup_error_heading), title(startup_error_title);
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", heading.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the display take the dialog down before the process ends.
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace tavrin::platform
