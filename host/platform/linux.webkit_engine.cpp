// WebKitGTK behind the web view's seam: the context and its profile, the app scheme, the
// page scripts, the view widget with its settings, and its signals handed on as the view's
// events.

#include <gtk/gtk.h>

#include "config/csp.hpp"
#include "core/paths.hpp"
#include "platform/linux.context_menu.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "platform/linux.page_module.hpp"
#include "platform/linux.print.hpp"
#include "platform/linux.script_engine.hpp"
#include "platform/linux.webview.hpp"

namespace tavrin::platform {
namespace {

using user_script_ptr = glib_ptr<WebKitUserScript, webkit_user_script_unref>;
using application_info_ptr = glib_ptr<WebKitApplicationInfo, webkit_application_info_unref>;

// Calls into the page are made for their effect: a returned value is only released, and a failure
// ends as a warning in the log, not with the caller.
void report_page_call(GObject* view, GAsyncResult* outcome, gpointer) {
    gerror error;
    const gobject_ptr<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), outcome, error.out()));
    if (error) g_warning("a call into the page failed: %s", error.message());
}

// The null check comes first because a std::string cannot be built from a null pointer. The text
// is copied, so the result does not depend on the life of the action.
std::optional<std::string> uri_of(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri) return std::nullopt;
    return uri;
}

// Owns the WebKit objects behind one page. start() prepares the folders, the module and the
// context, then make_view() creates the widget and loads the start page. From then on WebKit calls
// the static handlers with this object as their data, and they pass each event to events_. The
// methods that need the view check view_ first, since it is null before creation and again after
// the widget is destroyed.
class gtk_engine final : public webkit_engine {
  public:
    explicit gtk_engine(std::function<void(WebKitWebView*)> place) : place_(std::move(place)) {}

    // The view itself goes with the window that holds it; if it is still there, its signals
    // stop reaching this object.
    ~gtk_engine() override {
        if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    }
    // WebKit holds this object's address as the data of its signals and of the scheme handler, so
    // a copy would never receive an event.
    gtk_engine(const gtk_engine&) = delete;
    gtk_engine& operator=(const gtk_engine&) = delete;

    result<void> start(webkit_events& events, const std::vector<std::string>& scripts,
                       const std::string& start_url) override {
        // Set before anything can load, because the handlers use events_ without a check. Only the
        // address is kept: the events object has to outlive the engine's use of it.
        events_ = &events;
        start_url_ = start_url;
        // The profile holds the page's storage (session record, local database): the user's alone.
        const auto profile = paths::user_data_dir() / "webview";
        // The parent comes before its two subfolders, and the first failure ends the start before
        // any WebKit object exists.
        for (const auto& folder : {profile, profile / "data", profile / "cache"})
            if (auto made = paths::make_private_dir(folder); !made) return made.take_error();
        // The module has to be installed and stored before make_context(), which hands its folder
        // to WebKit.
        auto module = page_module::install(profile / "modules");
        if (!module) return module.take_error();
        module_.emplace(std::move(*module));
        tune_script_engine();
        make_context(profile, scripts);
#ifdef TAVRIN_AUTOMATION
        // Under WebDriver the driver asks for the view it controls; without a driver the build
        // behaves like the normal program.
        if (g_getenv("WEBKIT_INSPECTOR_SERVER")) {
            // Success here does not mean there is a view: has_view() stays false until the driver
            // asks for one.
            allow_automation();
            return {};
        }
#endif
        if (!make_view(false)) return fail("the web view could not be created");
        return {};
    }

    [[nodiscard]] bool has_view() const override { return view_ != nullptr; }

    // Gives nothing both when there is no view and when the view has no address yet. WebKit's
    // string belongs to the view, so it is copied.
    [[nodiscard]] std::optional<std::string> uri() const override {
        const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
        if (!uri) return std::nullopt;
        return uri;
    }

    void call_in_page(std::string_view body, GVariant* arguments) override {
        // A new GVariant comes with a floating reference. Taking it before the view check means
        // the arguments are freed on the early return too.
        const gvariant_ptr held(g_variant_ref_sink(arguments));
        if (!view_) return;
        // The length is passed along because a string_view need not end in a NUL.
        webkit_web_view_call_async_javascript_function(view_, body.data(), static_cast<gssize>(body.size()), held.get(),
                                                       nullptr, nullptr, nullptr, report_page_call, nullptr);
    }

    // Without a view, done is called at once, before print() returns, so a caller must be ready
    // for its callback to run inside the call.
    void print(std::function<void(result<void>)> done) override {
        if (!view_) return done(fail("the page is not shown"));
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
        // For a widget outside any window, gtk_widget_get_toplevel returns the topmost widget it
        // finds, perhaps the view itself. The check keeps that from being cast to a window;
        // printing then gets no parent.
        print_view(view_, gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr, std::move(done));
    }

  private:
    // Builds what the view needs at its creation, so it has to run before make_view(). The storage
    // ratio is a share of the volume: with 0.9, one origin may fill up to 90 GB of a 100 GB disk.
    void make_context(const std::filesystem::path& profile, const std::vector<std::string>& scripts) {
        // The replica of a large organisation outgrows WebKit's default of 1 GiB of storage per
        // origin during its first synchronisation; the disk is its limit, as on Windows, and a
        // full one is told to the user like any storage failure.
        data_.reset(webkit_website_data_manager_new("base-data-directory", (profile / "data").c_str(),
                                                    "base-cache-directory", (profile / "cache").c_str(),
                                                    "origin-storage-ratio", 0.9, nullptr));
        context_.reset(webkit_web_context_new_with_website_data_manager(data_.get()));
        // WebKit accepts this setting only before the context has started a web process, so it
        // comes before any view is made.
        webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
        // What the page fetched stays in memory for its later requests: the start page preloads
        // the client's script and fonts, and the sync client its modules, which the page would
        // otherwise fetch again. (The bundle scheme's answers never reach the disk cache, which
        // holds http(s) answers only, in the user's own profile.)
        webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

        const std::string scheme(config::app_scheme);
        // The handler is in place before the first load, since the start page may itself come
        // through this scheme.
        webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), serve, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
        // Pages of a custom scheme do not count as a secure context by themselves, and some web
        // features exist only in one. The next call lets the scheme take part in CORS requests.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

        content_.reset(webkit_user_content_manager_new());
        for (const auto& source : scripts) {
            // The scripts run before the document's own, and in the top frame only, so embedded
            // frames do not get them. The two null lists mean no filter by address.
            const user_script_ptr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                                nullptr));
            webkit_user_content_manager_add_script(content_.get(), script.get());
        }
        // The page's bridge lives partly in the web process: WebKit loads our module there.
        webkit_web_context_set_web_extensions_directory(context_.get(), module_->folder().c_str());
    }

    // Returns null if the widget cannot be created. The context, the content manager and the
    // automation flag are given at construction because WebKit does not let them change
    // afterwards.
    WebKitWebView* make_view(bool controlled_by_automation) {
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                             content_.get(), "is-controlled-by-automation", controlled_by_automation,
                                             nullptr));
        if (!view_) return nullptr;
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        limit_context_menu(view_);
        // All signals are connected before the load at the end, so the first navigation is already
        // judged and no event of the first document is missed.
        g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
        g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
        g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
        g_signal_connect(view_, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                             static_cast<gtk_engine*>(self)->events_->on_process_gone();
                         }),
                         this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                             // Commit is the moment when the new document replaces the old one;
                             // the other load stages are not passed on.
                             if (event == WEBKIT_LOAD_COMMITTED) static_cast<gtk_engine*>(self)->events_->on_committed();
                         }),
                         this);
        g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                             static_cast<gtk_engine*>(self)->events_->on_close();
                         }),
                         this);
        // Runs before the view's own handler: a drop carrying files is the host's.
        g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data), this);
        // view_ holds no reference of its own. Clearing it here keeps it from pointing at a
        // destroyed widget, and later calls take their branch for a missing view.
        g_signal_connect(view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             static_cast<gtk_engine*>(self)->view_ = nullptr;
                         }),
                         this);
        // The view gets its place, and with it an owner, before it starts to load.
        place_(view_);
        webkit_web_view_load_uri(view_, start_url_.c_str());
        return view_;
    }

#ifdef TAVRIN_AUTOMATION
    // Used in place of a direct make_view() in start(). The view is created only when the driver's
    // session asks for it, because its automation flag has to be set at construction.
    void allow_automation() {
        webkit_web_context_set_automation_allowed(context_.get(), TRUE);
        g_signal_connect(context_.get(), "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                             const application_info_ptr info(webkit_application_info_new());
                             webkit_application_info_set_name(info.get(), "tavrin");
                             webkit_application_info_set_version(info.get(), 0, 1, 1);
                             webkit_automation_session_set_application_info(session, info.get());
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                                  auto* self = static_cast<gtk_engine*>(data);
                                                  // A repeated request gets the view that is already
                                                  // there, so the engine never holds two.
                                                  return self->view_ ? self->view_ : self->make_view(true);
                                              }),
                                              data);
                         }),
                         this);
    }
#endif

    // Answers a request of the app scheme from events_->on_request. Each path through it finishes
    // the request, since an unfinished one would leave the page waiting.
    static void serve(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<gtk_engine*>(data);
        const char* path = webkit_uri_scheme_request_get_path(request);
        auto answer = self->events_->on_request(path ? path : "");
        if (!answer) {
            // The page sees a failed load here, not a response with an HTTP error status. A status
            // of that kind has to come in an answer that succeeded.
            const gerror_ptr error(
                g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, answer.message().c_str()));
            webkit_uri_scheme_request_finish_error(request, error.get());
            return;
        }
        // The body moves to the heap so that GBytes can use it without a copy. WebKit may read the
        // stream after this function has returned; the vector is deleted when the last reference
        // to the bytes goes.
        auto* body = new std::vector<std::uint8_t>(std::move(answer->body));
        const gbytes_ptr bytes(g_bytes_new_with_free_func(
            body->data(), body->size(), [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); }, body));
        const gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
        const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));

        const gobject_ptr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
        // With custom headers WebKit takes the content type from them alone.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        std::string type;
        // Appending keeps repeated names as separate headers. The content type is noted on the
        // way, because the response object also wants it by itself.
        for (const auto& [name, value] : answer->headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
            if (name == "Content-Type") type = value;
        }
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
        webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer->status), nullptr);
        webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    // TRUE tells WebKit that the message is taken and may be answered later; FALSE leaves it to
    // the default handling.
    static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
        auto* self = static_cast<gtk_engine*>(data);
        // The extra reference keeps the message alive until its answer, which may come after this
        // handler has returned. The shared_ptr lets the callback be copied while the reference is
        // dropped only once.
        std::shared_ptr<WebKitUserMessage> call(WEBKIT_USER_MESSAGE(g_object_ref(message)), gobject_unref{});
        const bool ours = self->events_->on_message(
            message, [call](WebKitUserMessage* answer) { webkit_user_message_send_reply(call.get(), answer); });
        return ours ? TRUE : FALSE;
    }

    // Returning FALSE leaves the decision to WebKit's default, which is how an allowed navigation
    // goes on. TRUE means that the decision was already made here, by ignoring it.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        auto* self = static_cast<gtk_engine*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // The new window itself is refused in each case; what becomes of the address is up to
            // the events object.
            self->events_->on_new_window(uri_of(action));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // The button and the modifier keys go along so that allows() can tell a plain click from
        // one that asks for a new tab or window.
        const navigation_request request{
            uri_of(action), webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
            webkit_navigation_action_get_mouse_button(action), webkit_navigation_action_get_modifiers(action)};
        if (self->events_->allows(request)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
        static_cast<gtk_engine*>(data)->events_->on_new_window(uri_of(action));
        return nullptr;  // never a second view with a bridge
    }

    // Connected handlers run before the widget's own one. Returning without stopping the signal
    // therefore leaves the drop to WebKit, as happens for dragged text without addresses or when
    // on_drop declines.
    static void on_drag_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint,
                             guint time, gpointer self) {
        const gstrv_ptr uris(gtk_selection_data_get_uris(data));
        if (!uris) return;
        std::vector<std::string> list;
        // The array ends with a null pointer, and its strings are copied because it is freed on
        // return.
        for (gchar** uri = uris.get(); *uri; ++uri) list.emplace_back(*uri);
        // Taken: WebKit never turns the drop into a navigation.
        if (!static_cast<gtk_engine*>(self)->events_->on_drop(list, x, y)) return;
        // With the emission stopped WebKit's handler no longer ends the drag, so that is done
        // here: TRUE for success, FALSE so that the source does not delete what was dragged.
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        gtk_drag_finish(context, TRUE, FALSE, time);
    }

    std::function<void(WebKitWebView*)> place_;
    // Not owned, and null until start() has run.
    webkit_events* events_ = nullptr;
    std::string start_url_;
    std::optional<page_module> module_;  // before the context: its folder stays while web processes may start
    // Members are destroyed in reverse order, so the content manager and the context give up their
    // references before this one goes.
    gobject_ptr<WebKitWebsiteDataManager> data_;
    gobject_ptr<WebKitWebContext> context_;
    gobject_ptr<WebKitUserContentManager> content_;
    WebKitWebView* view_ = nullptr;  // owned by the window once placed
};

}  // namespace

// Callers get only the webkit_engine interface. No WebKit object exists until start() is called on
// the result.
std::unique_ptr<webkit_engine> webkit_gtk_engine(std::function<void(WebKitWebView*)> place) {
    return std::make_unique<gtk_engine>(std::move(place));
}

}  // namespace tavrin::platform
