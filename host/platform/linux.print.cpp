#include "platform/linux.print.hpp"

#include <memory>
#include <string>
#include <utility>

#include "core/linux.gobject_ptr.hpp"
#include "platform/print_job.hpp"

namespace tavrin::platform {
namespace {

// A4 portrait with the margins of a letter (WebKit takes the page's margins from here).
void set_a4(WebKitPrintOperation* operation) {
    const glib_ptr<GtkPaperSize, gtk_paper_size_free> a4(gtk_paper_size_new(GTK_PAPER_NAME_A4));
    gobject_ptr<GtkPageSetup> setup(gtk_page_setup_new());
    gtk_page_setup_set_paper_size(setup.get(), a4.get());
    gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup.get(), 20, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), 20, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), 20, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), 20, GTK_UNIT_MM);
    gobject_ptr<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_paper_size(settings.get(), a4.get());
    gtk_print_settings_set_orientation(settings.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    webkit_print_operation_set_page_setup(operation, setup.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
}

#ifdef TAVRIN_AUTOMATION
// The end-to-end build prints to the PDF file the scenario names, without the dialog, so
// that the scenario can read what the page printed. The normal program has no such path.
bool print_to_test_file(WebKitPrintOperation* operation) {
    const char* path = g_getenv("TAVRIN_E2E_PRINT_TO");
    if (!path || !g_path_is_absolute(path)) return false;
    const gchar_ptr uri(g_filename_to_uri(path, nullptr, nullptr));
    if (!uri) return false;
    GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    webkit_print_operation_print(operation);
    return true;
}
#endif

}  // namespace

void print_view(WebKitWebView* view, GtkWindow* parent, std::function<void(result<void>)> done) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    set_a4(operation);
    // The job goes with the operation: "finished" follows "failed", and WebKit may tell
    // "finished" more than once; the job is answered at the first end, and our reference
    // to the operation, which the job holds, dropped once.
    struct linux_job {
        print_job job;
        gobject_ptr<WebKitPrintOperation> held;
    };
    auto* pending = new linux_job{{std::move(done)}, gobject_ptr<WebKitPrintOperation>(operation)};
    g_object_set_data_full(G_OBJECT(operation), "tavrin-print-job", pending,
                           [](gpointer job) { delete static_cast<linux_job*>(job); });
    g_signal_connect_data(
        operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
            static_cast<linux_job*>(data)->job.finish(
                fail(std::string("printing failed: ") + (error ? error->message : "unknown error")));
        }),
        pending, nullptr, G_CONNECT_DEFAULT);
    g_signal_connect_data(
        operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
            auto* j = static_cast<linux_job*>(data);
            j->job.finish({});
            // Out of the job first: the last reference takes the job with the operation.
            const auto release = std::move(j->held);
        }),
        pending, nullptr, G_CONNECT_DEFAULT);
#ifdef TAVRIN_AUTOMATION
    if (print_to_test_file(operation)) return;
#endif
    if (webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        // Nothing is printed, and no "finished" follows.
        pending->job.finish({});
        const auto release = std::move(pending->held);
    }
}

}  // namespace tavrin::platform
