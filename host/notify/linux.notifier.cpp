// org.freedesktop.Notifications over GDBus: Notify with a "default" action, and the
// service's ActionInvoked, ActivationToken and NotificationClosed signals for the
// notifications this process showed.

#include <gio/gio.h>

#include <map>

#include "core/linux.gobject_ptr.hpp"
#include "notify/notifier.hpp"

namespace tavrin::notify {
namespace {

constexpr const char* service_name = "org.freedesktop.Notifications";
constexpr const char* service_path = "/org/freedesktop/Notifications";
constexpr const char* service_interface = "org.freedesktop.Notifications";
constexpr const char* open_action = "default";
// A call left unanswered this long finishes with an error, so the caller's `done` still runs.
constexpr int call_timeout_ms = 5000;
// Notifications whose click is still awaited; the oldest are forgotten beyond this.
constexpr std::size_t max_awaited = 64;
// A longer token is ignored; the click is still reported, with no token.
constexpr std::size_t max_token_bytes = 256;

std::string error_text(const gerror& error, const char* fallback) {
    return error.message(fallback);
}

// Accepts 1 to 256 bytes from '!' to '~'. Bytes from 0x80 up are refused whether char is signed
// (negative, so below the blank) or unsigned (above '~').
bool plain_token(std::string_view token) {
    if (token.empty() || token.size() > max_token_bytes) return false;
    for (const char c : token)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// Shows notifications over the session bus and reports clicks on them. The first show asks the
// service what it supports, then sends; the id in the reply to Notify goes into awaited_ with the
// target, and a later signal carrying that id finds the target again.
class fdo_notifier final : public notifier {
  public:
    // Each subscription carries `this` as its user data, so the destructor has to remove them all.
    // bus_ is still alive there, as members are destroyed after the destructor's body.
    fdo_notifier(gobject_ptr<GDBusConnection> bus, activated on_activated)
        : bus_(std::move(bus)), on_activated_(std::move(on_activated)) {
        for (const char* member : {"ActionInvoked", "ActivationToken", "NotificationClosed"})
            subscriptions_.push_back(g_dbus_connection_signal_subscribe(bus_.get(), service_name, service_interface, member,
                                                                        service_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                        on_signal, this, nullptr));
    }
    ~fdo_notifier() override {
        for (const guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_.get(), id);
    }

    // Until a GetCapabilities reply has come, each call sends its own query and waits for it;
    // afterwards the answer is reused and Notify goes out directly.
    void show(notification n, std::function<void(result<void>)> done) override {
        if (markup_known_) return send(std::move(n), std::move(done));
        // Servers that read markup in the body get it escaped; the others get it as is.
        auto* pending = new pending_show{this, std::move(n), std::move(done)};
        g_dbus_connection_call(bus_.get(), service_name, service_path, service_interface, "GetCapabilities", nullptr,
                               G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr,
                               on_capabilities, pending);
    }

  private:
    // What an asynchronous call needs once it finishes. It travels as the raw user data pointer,
    // so the callback owns it and deletes it on each of its paths.
    struct pending_show {
        fdo_notifier* self;
        notification n;
        std::function<void(result<void>)> done;
    };

    // On failure markup_known_ stays false: this notification is reported as failed, and the next
    // show asks the service again.
    static void on_capabilities(GObject* source, GAsyncResult* outcome, gpointer data) {
        auto* pending = static_cast<pending_show*>(data);
        gerror error;
        const gvariant_ptr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), outcome, error.out()));
        if (!reply) {
            pending->done(fail("the desktop's notification service did not answer: " + error_text(error, "no reply")));
            delete pending;
            return;
        }
        // g_variant_get allocates the iterator, which must be freed here, while "&s" lends names
        // that point into `reply` and must not be freed.
        GVariantIter* names = nullptr;
        g_variant_get(reply.get(), "(as)", &names);
        const char* name = nullptr;
        bool markup = false;
        while (g_variant_iter_next(names, "&s", &name)) markup = markup || g_strcmp0(name, "body-markup") == 0;
        g_variant_iter_free(names);
        pending->self->markup_known_ = true;
        pending->self->markup_ = markup;
        pending->self->send(std::move(pending->n), std::move(pending->done));
        delete pending;
    }

    void send(notification n, std::function<void(result<void>)> done) {
        std::string body = n.body;
        // With markup, "a < b" is sent as "a &lt; b", so the page's text cannot act as tags. The
        // title is sent unescaped in either case.
        if (markup_) {
            const gchar_ptr escaped(g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size())));
            body = escaped.get();
        }
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // Actions are a flat list of pairs, key then label: the key comes back in ActionInvoked,
        // the label is what a server may show.
        g_variant_builder_add(&actions, "s", open_action);
        g_variant_builder_add(&actions, "s", "Ouvrir");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("com.tavrin.app"));
        g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
        // The 0 asks for a new notification rather than the replacement of an earlier one, and -1
        // leaves the display time to the server. g_variant_new copies the strings and consumes
        // both builders, which is why `n` can be moved on the next statement.
        GVariant* parameters = g_variant_new("(susssasa{sv}i)", "TAVRIN", 0u, "", n.title.c_str(), body.c_str(),
                                             &actions, &hints, -1);
        auto* pending = new pending_show{this, std::move(n), std::move(done)};
        g_dbus_connection_call(bus_.get(), service_name, service_path, service_interface, "Notify", parameters,
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, on_shown,
                               pending);
    }

    // The service picks the notification's id, so a click can be awaited only from here on. The
    // entry is stored before `done` runs.
    static void on_shown(GObject* source, GAsyncResult* outcome, gpointer data) {
        auto* pending = static_cast<pending_show*>(data);
        gerror error;
        const gvariant_ptr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), outcome, error.out()));
        if (!reply) {
            pending->done(fail("the desktop's notification service refused the notification: " +
                               error_text(error, "no reply")));
            delete pending;
            return;
        }
        guint32 id = 0;
        g_variant_get(reply.get(), "(u)", &id);
        pending->self->await_click(id, std::move(pending->n.target));
        pending->done({});
        delete pending;
    }

    // An id the service hands out again replaces its old entry, token included. The map is ordered
    // by id, so the 65th entry pushes out the lowest id, which is the oldest as long as the
    // service counts upwards.
    void await_click(guint32 id, std::string target) {
        awaited_[id] = awaited_click{std::move(target), {}};
        while (awaited_.size() > max_awaited) awaited_.erase(awaited_.begin());
    }

    // Signals come from the service's owner only (the subscription names it); what they
    // carry is still checked: their shape, and that the notification is one of ours.
    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
                          GVariant* parameters, gpointer data) {
        auto* self = static_cast<fdo_notifier*>(data);
        if (g_strcmp0(member, "NotificationClosed") == 0) {
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
            guint32 id = 0, reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            // Erasing an id that is not in the map does nothing, so notifications of other
            // programs need no check here.
            self->awaited_.erase(id);
            return;
        }
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
        guint32 id = 0;
        const char* text = nullptr;
        // "&s" lends a pointer into `parameters`, so the token has to be copied to outlive this
        // callback.
        g_variant_get(parameters, "(u&s)", &id, &text);
        const auto found = self->awaited_.find(id);
        if (found == self->awaited_.end()) return;
        // The token has its own signal, ahead of the click's, and is kept with the entry until
        // then. One that comes after the click finds no entry and is dropped.
        if (g_strcmp0(member, "ActivationToken") == 0) {
            if (plain_token(text)) found->second.startup_token = text;
            return;
        }
        if (g_strcmp0(member, "ActionInvoked") != 0 || g_strcmp0(text, open_action) != 0) return;
        // The entry is emptied and erased before the callback runs: the callback may show another
        // notification without upsetting `found`, and a second ActionInvoked for this id reports
        // nothing.
        const activation clicked{std::move(found->second.target), std::move(found->second.startup_token)};
        self->awaited_.erase(found);
        self->on_activated_(clicked);
    }

    struct awaited_click {
        std::string target;
        std::string startup_token;
    };

    gobject_ptr<GDBusConnection> bus_;
    activated on_activated_;
    std::vector<guint> subscriptions_;
    // Keyed by the id the service gave; an entry leaves on click, on close or when max_awaited is
    // exceeded.
    std::map<guint32, awaited_click> awaited_;
    // Set by the first capabilities reply and never cleared; markup_ means nothing before that.
    bool markup_known_ = false;
    bool markup_ = false;
};

}  // namespace

// Connects synchronously, so the caller waits for the bus. Only the bus is checked here; a missing
// notification service shows up later, as a failure passed to `done`. Signals arrive on the main
// context that is the calling thread's default at this point.
result<std::unique_ptr<notifier>> desktop_notifier(activated on_activated) {
    gerror error;
    gobject_ptr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return fail("the session bus is not reachable: " + error_text(error, "no bus"));
    return std::unique_ptr<notifier>(new fdo_notifier(std::move(bus), std::move(on_activated)));
}

}  // namespace tavrin::notify
