// The baseline of the start-up benchmark: one window, one web view, one static page served
// from a custom scheme. Prints "painted" on standard output when the page has drawn its
// first frame, as the program under test prints its start-up record; the page also shows
// a block of the accent colour where the program's module bar draws its active module.
// With --sandbox its web process runs in the sandbox the program enables, so that the two
// start the same kind of web process.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* page = R"(<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>bench</title>
<style>body{background:#0f1720;color:#e6edf3;font:14px sans-serif}</style></head>
<body><div id="root">minimal</div>
<div style="position:fixed;left:0;top:40px;width:48px;height:80px;background:#b87333"></div><script>
requestAnimationFrame(() => window.webkit.messageHandlers.bench.postMessage('painted'));
</script></body></html>)";

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(page)), "text/html");
    g_object_unref(stream);
}

void painted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    std::printf("painted\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    if (argc > 1 && std::strcmp(argv[1], "--sandbox") == 0) webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(painted), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    gtk_window_set_title(GTK_WINDOW(window), "bench-minimal");
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://page/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
