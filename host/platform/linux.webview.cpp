/*
 * Shows the page in a WebKitGTK view and carries calls, answers and channel messages between it
 * and the page_host. web_view::create prepares the folders and the module, the constructor builds
 * the context with its scheme handler and scripts, and make_view connects the signals before it
 * loads the start page. Resource requests go through serve, while the page's calls reach
 * on_user_message, which gives the host one callback for the answer and one for channel messages.
 * Both callbacks may outlive the web_view, so they hold its state weakly: page_ with the view and
 * a document number, shared_ with the byte regions.
 */
#include "platform/linux.webview.hpp"

#include <gio/gunixfdlist.h>

#include "bridge/page_script.hpp"
#include "config/csp.hpp"
#include "core/paths.hpp"
#include "core/ui_thread.hpp"
#include "platform/linux.attached_files.hpp"
#include "platform/linux.context_menu.hpp"
#include "platform/linux.page_module.hpp"
#include "platform/linux.print.hpp"
#include "platform/linux.script_engine.hpp"
#include "platform/navigation.hpp"
#include "webext/page_protocol.hpp"

namespace tavrin::platform {
namespace {

using namespace page_protocol;

// A variant of `type` over the first `size` bytes of the buffer's own memory, without a
// copy or a check: the callers pass bytes, or JSON text written with replacement of bad
// sequences (valid UTF-8), NUL included.
template <class Buffer>
GVariant* variant_over(Buffer buffer, const GVariantType* type, std::size_t size) {
    // The buffer is moved to the heap before its address is taken. A short std::string keeps its
    // text inside the object, so a pointer taken before the move would not point into the moved
    // string.
    auto* owned = new Buffer(std::move(buffer));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size, [](gpointer b) { delete static_cast<Buffer*>(b); }, owned);
    // TRUE tells GLib to skip its check of the bytes, so a wrong size or a missing final NUL would
    // go unnoticed here.
    GVariant* variant = g_variant_new_from_bytes(type, bytes, TRUE);
    // The variant holds its own reference to the bytes. The buffer is deleted when that one goes,
    // perhaps long after this call.
    g_bytes_unref(bytes);
    return variant;
}

GVariant* byte_variant(std::vector<std::uint8_t> body) {
    // Read in a statement of its own: within one call, the move could be evaluated before size()
    // and leave 0.
    const auto size = body.size();
    return variant_over(std::move(body), G_VARIANT_TYPE_BYTESTRING, size);
}

GVariant* text_variant(std::string text) {
    // For "ok" the size is 3: two letters and the NUL that a GVariant string must end with.
    const auto size = text.size() + 1;  // with the NUL std::string keeps after its text
    return variant_over(std::move(text), G_VARIANT_TYPE_STRING, size);
}

void send_answer(WebKitUserMessage* call, answer_kind kind, std::vector<std::uint8_t> payload) {
    // The fields are kind, region, length and bytes. Region and length are 0 because the payload
    // travels in the message itself. The @ takes a finished variant in that place, together with
    // its floating reference.
    GVariant* parameters = g_variant_new("(uuu@ay)", static_cast<guint>(kind), 0u, 0u, byte_variant(std::move(payload)));
    webkit_user_message_send_reply(call, webkit_user_message_new(answer_message, parameters));
}

void report_page_call(GObject* view, GAsyncResult* outcome, gpointer) {
    GError* error = nullptr;
    // The value is not used, only released. It is null when the call failed, and then the error is
    // set.
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), outcome, &error);
    if (value) g_object_unref(value);
    if (!error) return;
    g_warning("a call into the page failed: %s", error->message);
    g_error_free(error);
}

// Calls a function body in the page's main frame with named arguments; nothing is
// composed into the script itself. (Numbers and texts only: booleans do not cross.)
void call_in_page(WebKitWebView* view, std::string_view body, GVariant* arguments) {
    // The body's length is passed because a string_view need not end in a NUL. The call returns at
    // once; its outcome arrives later in report_page_call.
    webkit_web_view_call_async_javascript_function(view, body.data(), static_cast<gssize>(body.size()), arguments,
                                                   nullptr, nullptr, nullptr, report_page_call, nullptr);
}

}  // namespace

// The steps that can fail with an error run here, before the object is built, because the
// constructor has no way to return one. The caller gets either a usable web_view or the first
// error.
result<std::unique_ptr<web_view>> web_view::create(page_host& host, std::function<void(WebKitWebView*)> place) {
    // The profile holds the page's storage (session record, local database): the user's alone.
    const auto profile = paths::user_data_dir() / "webview";
    // The profile folder comes first because the other two lie inside it.
    for (const auto& folder : {profile, profile / "data", profile / "cache"})
        if (auto made = paths::make_private_dir(folder); !made) return made.take_error();
    auto module = page_module::install(profile / "modules");
    if (!module) return module.take_error();
    tune_script_engine();
    std::unique_ptr<web_view> view(new web_view(host, std::move(place), std::move(*module)));
#ifdef TAVRIN_AUTOMATION
    // Under WebDriver the driver asks for the view it controls; without a driver the build
    // behaves like the normal program.
    if (g_getenv("WEBKIT_INSPECTOR_SERVER")) {
        // The result holds no view yet. The driver's session asks for it later, and make_view runs
        // then.
        view->allow_automation();
        return view;
    }
#endif
    if (!view->make_view(false)) return fail("the web view could not be created");
    return view;
}

// Sets up everything the view is created with, but not the view itself. The object's address goes
// to WebKit as the scheme handler's data, so it has to stay where it is; create() keeps it on the
// heap for that.
web_view::web_view(page_host& host, std::function<void(WebKitWebView*)> place, page_module module)
    : host_(host), place_(std::move(place)), module_(std::move(module)) {
    const auto profile = paths::user_data_dir() / "webview";
    data_.reset(webkit_website_data_manager_new("base-data-directory", (profile / "data").c_str(),
                                                "base-cache-directory", (profile / "cache").c_str(), nullptr));
    context_.reset(webkit_web_context_new_with_website_data_manager(data_.get()));
    // This has to come before the first web process starts, thus before make_view.
    webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
    // What the page fetched stays in memory for its later requests: the start page preloads
    // the client's script and fonts, and the sync client its modules, which the page would
    // otherwise fetch again. (The bundle scheme's answers never reach the disk cache, which
    // holds http(s) answers only, in the user's own profile.)
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

    const std::string scheme(config::app_scheme);
    // Registered before any load, since the page's own resources are requested through this
    // scheme.
    webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), serve, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    // Without this the page would not count as a secure context, which some web features require.
    // The next line lets the scheme take part in CORS requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    content_.reset(webkit_user_content_manager_new());
    std::vector<std::string> scripts{std::string(bridge::page_script())};
    // The bridge's script stays at the front, with the host's scripts added after it.
    scripts.insert(scripts.end(), host_.page_scripts.begin(), host_.page_scripts.end());
    for (const auto& source : scripts) {
        // Top frame only, so an embedded frame does not get these scripts. They run at document
        // start, before the page's own code; the null lists mean that no address is filtered out.
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_.get(), script);
        // The content manager holds its own reference, so this one can go.
        webkit_user_script_unref(script);
    }
    // The page's bridge lives partly in the web process: WebKit loads our module there.
    webkit_web_context_set_web_extensions_directory(context_.get(), module_.folder().c_str());
}

// The view itself goes with the window that holds it; if it is still there, its signals stop
// reaching this object.
web_view::~web_view() {
    // Two calls are needed because the signals were connected with two different data pointers,
    // page_ and this. A null view means that the widget is already destroyed and its handlers are
    // gone with it.
    if (page_->view) {
        g_signal_handlers_disconnect_by_data(page_->view, page_.get());
        g_signal_handlers_disconnect_by_data(page_->view, this);
    }
    // A channel message being delivered may hold the link a little longer than this object lives;
    // deliver() then finds no view and does nothing.
    page_->view = nullptr;
}

// Runs once from create(), or later when a WebDriver session asks for its view. The automation
// flag can be set only at construction, which is why it is a parameter. Returns null if the widget
// could not be created.
WebKitWebView* web_view::make_view(bool controlled_by_automation) {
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
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                         // A web process that has ended can no longer report which regions it is
                         // done with, so all are released at once.
                         static_cast<web_view*>(self)->shared_->release_all();
                     }),
                     this);
    // Handlers run in the order they were connected. The document number has thus already grown
    // when the next handler tells the host about the new document.
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer page) {
                         // Calls of the document that went away are not answered into the next one.
                         if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<page_link*>(page)->document;
                     }),
                     page_.get());
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         auto& host = static_cast<web_view*>(self)->host_;
                         // The host's callback is optional, so it is tested before the call.
                         if (event == WEBKIT_LOAD_COMMITTED && host.on_new_document) host.on_new_document();
                     }),
                     this);
    // After this deliver() drops its messages, so a late channel message does not reach a
    // destroyed widget.
    g_signal_connect(view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer page) {
                         static_cast<page_link*>(page)->view = nullptr;
                     }),
                     page_.get());
    page_->view = view_;
    // The view is placed before it loads, with all handlers connected, so the first navigation
    // already passes on_decide_policy.
    place_(view_);
    webkit_web_view_load_uri(view_, std::string(config::start_url).c_str());
    return view_;
}

// Lets a WebDriver session control the page. Nothing is created here: the session's request for a
// view, which arrives through the nested handlers, calls make_view.
void web_view::allow_automation() {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, "tavrin");
                         webkit_application_info_set_version(info, 0, 1, 1);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                              auto* self = static_cast<web_view*>(data);
                                              // A second request gets the view that exists, so
                                              // there is never another one with a bridge.
                                              return self->view_ ? self->view_ : self->make_view(true);
                                          }),
                                          data);
                     }),
                     this);
}

// If no view was created, done is called with the failure before this returns.
void web_view::print(GtkWindow* parent, std::function<void(result<void>)> done) {
    if (!view_) return done(fail("the page is not shown"));
    print_view(view_, parent, std::move(done));
}

// Has no document check, so the message goes to whichever document is loaded. The callback built
// in on_user_message is the one tied to a single document.
void web_view::emit(std::uint64_t channel_id, const bridge::channel_message& message) { deliver(*page_, channel_id, message); }

// Works on the page_link alone, so a queued message can be delivered without holding the web_view
// itself.
void web_view::deliver(const page_link& page, std::uint64_t channel_id, const bridge::channel_message& message) {
    if (!page.view) return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // Script numbers are doubles, so the id is sent as one. Ids are exact up to 2^53;
    // 9007199254740993 would arrive as 9007199254740992.
    g_variant_dict_insert(&arguments, "channel", "d", static_cast<double>(channel_id));
    g_variant_dict_insert_value(&arguments, "text",
                                text_variant(message.text()));
    call_in_page(page.view, bridge::delivery_function(), g_variant_dict_end(&arguments));
}

// Gets the answer from the host and finishes the request on each path, because the page would wait
// on an unfinished one. A missing path is passed on as an empty one.
void web_view::serve(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<web_view*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto answer = self->host_.serve(path ? path : "");
    if (!answer) {
        // The page sees this as a failed load, not as a response with status 404.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, answer.message().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // GBytes uses the vector's memory without a copy. The vector lives on the heap because WebKit
    // may read the stream after this function has returned.
    auto* body = new std::vector<std::uint8_t>(std::move(answer->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); },
                                               body);
    gobject_ptr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
    // The stream has its own reference by now, so the body stays until reading is over.
    g_bytes_unref(bytes);

    gobject_ptr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    // With custom headers WebKit takes the content type from them alone.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", std::string(answer->mime).c_str());
    // The header is left out when the host gives no policy.
    if (answer->policy) soup_message_headers_append(headers, "Content-Security-Policy", answer->policy->c_str());
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(answer->mime).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Takes two kinds of message: the page's notice that it is done with a shared region, and a call
// with its text. Anything else returns FALSE and is left to WebKit's default handling.
gboolean web_view::on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<web_view*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // The type is tested before the value is read, since reading a variant as the wrong type is an
    // error in GLib. A release gets no answer.
    if (g_strcmp0(name, released_message) == 0 && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT32)) {
        self->shared_->release(g_variant_get_uint32(parameters));
        return TRUE;
    }
    if (g_strcmp0(name, call_message) != 0 || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
        return FALSE;
    gsize length = 0;
    // The text lies in the message's own memory. The reference held by the answer callback keeps
    // it valid at least as long as that callback lives.
    const char* text = g_variant_get_string(parameters, &length);
    const char* uri = webkit_web_view_get_uri(view);
    // The address is read when the call arrives, so a later navigation does not change who made
    // it. A view without an address gives an empty address and origin.
    const bridge::caller from{std::string(config::main_window.label), uri ? uri : "", uri ? config::origin_of(uri) : ""};

    std::shared_ptr<WebKitUserMessage> call(WEBKIT_USER_MESSAGE(g_object_ref(message)), g_object_unref);
    // Picks the form of the reply: a failure carries its message, JSON goes inline, and raw bytes
    // go through shared memory if they can. The pool is held weakly, so an answer that comes after
    // the web_view is gone still works, with its bytes inline.
    auto answer = [call, shared = std::weak_ptr<shared_bytes>(self->shared_)](result<bridge::page_reply> reply) {
        if (!reply) {
            const std::string failure = reply.message();
            return send_answer(call.get(), failure_answer, {failure.begin(), failure.end()});
        }
        if (reply->kind == bridge::page_reply::form::json) return send_answer(call.get(), json_answer, std::move(reply->body));
        const auto pool = shared.lock();
        const auto placed = pool ? pool->place(reply->body) : std::nullopt;
        // No pool, or no place in it: the bytes travel in the message instead, and the body is
        // still whole because place() was not given it by move.
        if (!placed) return send_answer(call.get(), inline_bytes, std::move(reply->body));
        GUnixFDList* fds = g_unix_fd_list_new_from_array(&placed->fd, 1);  // takes the descriptor
        // Only the place of the bytes is sent. For 5000 bytes in region 7 the fields are
        // shared_bytes_answer, 7, 5000 and an empty array, with the descriptor beside them. The
        // page later names region 7 to release it.
        GVariant* parameters = g_variant_new("(uuu@ay)", shared_bytes_answer, placed->region,
                                             static_cast<guint>(placed->length), byte_variant({}));
        webkit_user_message_send_reply(call.get(), webkit_user_message_new_with_fd_list(answer_message, parameters, fds));
        g_object_unref(fds);
    };
    // Channel messages go to the document that made the call, never to a later one.
    auto emit = [page = std::weak_ptr<page_link>(self->page_), document = self->page_->document](
                    std::uint64_t channel, bridge::channel_message message) {
        // The checks run on the UI thread at delivery, not when the message is queued, as the page
        // may change in between. If the call came from document 3 and a new page is committed, the
        // number is 4 and the message is dropped.
        run_on_ui([page, document, channel, message = std::move(message)] {
            const auto link = page.lock();
            if (link && link->document == document) deliver(*link, channel, message);
        });
    };
    auto attached = read_attached_files(webkit_user_message_get_fd_list(message));
    if (!attached) {
        // The page gets the error as the answer to its call, and the host never sees the call.
        // TRUE is still right, since the message has been dealt with.
        answer(attached.take_error());
        return TRUE;
    }
    // Both callbacks are moved to the host, so neither can be used here afterwards.
    self->host_.on_message(std::string_view(text, length), std::move(*attached), from, std::move(answer), std::move(emit));
    return TRUE;
}

// FALSE lets WebKit go on with its default handling, TRUE says that the decision was made here.
// Responses are not judged, only navigations and new windows.
gboolean web_view::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
    auto* self = static_cast<web_view*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The window is refused in each case; an address that belongs in the browser is handed to
        // the host first.
        if (uri && opens_in_browser(uri)) self->host_.open_external(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // A link followed with the middle button or with Ctrl, Shift or Meta held is a browser's
    // "new tab": nothing here (the page refuses those clicks first).
    const bool browser_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                               (webkit_navigation_action_get_mouse_button(action) > GDK_BUTTON_PRIMARY ||
                                (webkit_navigation_action_get_modifiers(action) &
                                 (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_META_MASK | GDK_SUPER_MASK)));
    // The view and its frames stay on the app origin: nothing else may reach the bridge.
    if (uri && !browser_click && navigation_allowed(uri)) return FALSE;
    // Reached by a missing address, a browser-style click or an address that is not allowed. A
    // plain link to an outside site thus does nothing, while the same link asking for a new window
    // can open in the browser.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Handles a request for a new view by the same rule as a new window in on_decide_policy: the
// address may go to the browser. Returning null tells WebKit that no view was made.
GtkWidget* web_view::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<web_view*>(data);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && opens_in_browser(uri)) self->host_.open_external(uri);
    return nullptr;  // never a second view with a bridge
}

}  // namespace tavrin::platform
