// A stand-in for the desktop's notification service, for the end-to-end scenarios and the
// benchmark: it owns org.freedesktop.Notifications on the session bus, writes one JSON line
// on standard output for each notification it is asked to show ({"id", "app", "summary",
// "body", "actions", "at_ms"}), and, for each line "click <id>" on standard input, sends the
// ActivationToken and ActionInvoked signals a real service sends when the user clicks.
// "ready" on standard output once the name is owned.

#include <gio/gio.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/linux.gobject_ptr.hpp"

namespace {

// GDBus checks incoming calls against this description before on_call runs, so the argument types
// here and the format strings given to g_variant_get and g_variant_new must change together.
constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

GDBusConnection* bus = nullptr;
// Raised before use, so the first notification gets 1; the protocol does not allow 0 as an id.
guint32 last_id = 0;

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        const gchar* capabilities[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "tavrin", "1", "1.2"));
    } else if (g_strcmp0(method, "Notify") == 0) {
        const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        gint32 timeout = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        // The "&s" strings point into parameters and need no freeing, but they last only as long
        // as it does. "as" allocates an iterator and "@a{sv}" takes a reference, so those two are
        // released below. The id to replace is read and ignored: each Notify gets a fresh id.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                      &timeout);
        // g_get_real_time counts microseconds, so 5 000 250 becomes 5 000 ms.
        nlohmann::json line{{"id", ++last_id}, {"app", app}, {"summary", summary}, {"body", body},
                            {"actions", nlohmann::json::array()}, {"at_ms", g_get_real_time() / 1000}};
        const gchar* action = nullptr;
        while (g_variant_iter_next(actions, "&s", &action)) line["actions"].push_back(action);
        g_variant_iter_free(actions);
        const tavrin::gvariant_ptr owned_hints(hints);
        // Written and flushed before the reply, so a reader on a pipe gets the line at once, with
        // the same id the caller is about to receive.
        std::cout << line.dump() << std::endl;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", last_id));
    } else {
        // CloseNotification ends here: it has no output arguments, so an empty reply is enough to
        // release its caller.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// The token goes out before the action because D-Bus keeps one sender's messages in order: a
// client already holds it when ActionInvoked arrives. The id is not compared with those handed
// out, and "default" is sent whatever actions the notification listed.
void click(guint32 id) {
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActivationToken", g_variant_new("(us)", id, "fake-token_TIME0"), nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActionInvoked", g_variant_new("(us)", id, "default"), nullptr);
    // Signals are only queued when emitted; flushing first means the "clicked" line is printed
    // after they have been written to the bus.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    std::cout << nlohmann::json{{"clicked", id}}.dump() << std::endl;
}

// Handles one line per call. End of input or a read error stops the main loop, so closing standard
// input is how a scenario ends this program; FALSE then removes the watch.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer loop) {
    gchar* line = nullptr;
    const auto status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
    const tavrin::gchar_ptr text(line);
    if (status != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return FALSE;
    }
    unsigned id = 0;
    // "click 7" gives id 7; a line of another form is ignored and the watch stays.
    if (std::sscanf(text.get(), "click %u", &id) == 1) click(id);
    return TRUE;
}

}  // namespace

int main() {
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::cerr << "no session bus: " << error->message << std::endl;
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name appear
    // can call it straight away.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, nullptr,
                                      nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Both callbacks are run by the main loop, which is why the loop is created first and passed
    // along. The second also runs when another process already owns the name.
    g_bus_own_name_on_connection(
        bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer) { std::cout << "ready" << std::endl; },
        [](GDBusConnection*, const gchar*, gpointer loop) {
            std::cerr << "org.freedesktop.Notifications is taken" << std::endl;
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
        },
        loop, nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    // G_IO_HUP is watched too, since a closed pipe with nothing left to read may report only that,
    // and the end of input would go unnoticed.
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, loop);
    g_main_loop_run(loop);
    return 0;
}
