/*
 * Connects a WebView2 view to the host: it serves the app's bundle, carries messages between page
 * and host, and keeps navigation, new windows, permissions and downloads within the app's rules.
 * `attach` builds a binding, which applies the settings, subscribes to the view's events,
 * registers the page scripts and only then opens the start page. From there the runtime drives the
 * code through the handlers, which share the binding's message exchange and host. Destroying the
 * view removes the subscriptions first, since many handlers hold a bare pointer to the binding.
 */
#include "platform/windows.webview.hpp"

#include <shlwapi.h>

#include <algorithm>

#include "bridge/page_envelope.hpp"
#include "config/app_config.hpp"
#include "config/csp.hpp"
#include "core/windows.wide.hpp"
#include "platform/bundle_requests.hpp"
#include "platform/navigation.hpp"
#include "platform/windows.print.hpp"
#include "platform/windows.webview2_loader.hpp"
#include "platform/windows.webview_settings.hpp"

namespace tavrin::platform {
namespace {

// Text that is not valid UTF-8 becomes empty instead of an error, so callers that must notice a
// bad conversion call wide::from_utf8 themselves, as `bind` does for the scripts.
std::wstring widen(std::string_view text) { return wide::from_utf8(text).value_or(L""); }

// The bytes as a stream the runtime reads the response body from.
com::ptr<IStream> stream_of(const std::vector<std::uint8_t>& bytes) {
    // SHCreateMemStream copies the bytes, so the stream does not depend on the vector afterwards.
    // An empty body is passed as null with size 0, which gives an empty stream rather than a
    // failure.
    const auto size = static_cast<UINT>(bytes.size());
    return com::ptr<IStream>::adopt(::SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), size));
}

}  // namespace

result<environment_factory> installed_environment() {
    auto loader = webview2_loader::load(program_folder());
    if (!loader) return loader.take_error();
    const auto create = loader->create_environment;
    return environment_factory([create](PCWSTR folder, ICoreWebView2EnvironmentOptions* options,
                                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
        // The null first argument is the browser folder: it asks for an installed runtime instead
        // of one shipped in a fixed place. `folder` is where the runtime keeps its user data.
        return create(nullptr, folder, options, done);
    });
}

// Everything the view keeps, and its event handlers; `this` is what the runtime's handlers hold.
struct web_view::binding {
    // The exchange is built from `view_` and `environment_`, not from the parameter, whose
    // pointers have been moved out by then. Members are initialised in the order they are
    // declared, so those two must stay declared before `exchange_`.
    binding(page_host& host, web_view_environment environment, std::function<void()> close_window)
        : host_(host),
          environment_(std::move(environment.environment)),
          view_(std::move(environment.view)),
          close_window_(std::move(close_window)),
          exchange_(std::string(config::app_origin), port_of(view_, environment_), host_) {}
    // Runs before the members are destroyed, so `view_` is still alive for the removals. Without
    // this a late event would call a handler whose `this` is gone.
    ~binding() {
        for (auto& remove : unsubscribe_) remove();
    }
    // The handlers hold the address of this very object, so a copy would not be the one that
    // receives the events.
    binding(const binding&) = delete;
    binding& operator=(const binding&) = delete;

    result<void> bind();
    // Static on purpose: its completion handlers hold the view and the script list, not the
    // binding, so one that arrives late touches no destroyed object.
    static result<void> add_scripts(com::ptr<ICoreWebView2> view, std::shared_ptr<std::vector<std::wstring>> scripts,
                                    std::size_t next);

    HRESULT on_resource(ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT on_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void take_drop(ICoreWebView2WebMessageReceivedEventArgs* args, const bridge::page_drop& drop);

    // The runtime's side of the exchange: the view's address, its web messages, its shared buffers.
    static page_port port_of(com::ptr<ICoreWebView2> view, com::ptr<ICoreWebView2Environment> environment);

    // A reference, not owned: the host must outlive the web view.
    page_host& host_;
    com::ptr<ICoreWebView2Environment> environment_;
    com::ptr<ICoreWebView2> view_;
    std::function<void()> close_window_;
    message_exchange exchange_;
    // One entry for each successful subscription, holding the call that removes it again.
    std::vector<std::function<void()>> unsubscribe_;
};

result<std::unique_ptr<web_view>> web_view::attach(page_host& host, web_view_environment environment,
                                                   std::function<void()> close_window) {
    // Both pointers are needed from here on, and the code below uses them without checking again.
    if (!environment.environment || !environment.view) return fail("the web view could not be created");
    auto bound = std::make_unique<binding>(host, std::move(environment), std::move(close_window));
    // On failure `bound` is destroyed on return, and its destructor removes whatever subscriptions
    // were already made.
    if (auto done = bound->bind(); !done) return done.take_error();
    return std::unique_ptr<web_view>(new web_view(std::move(bound)));
}

web_view::web_view(std::unique_ptr<binding> bound) : bound_(std::move(bound)) {}

// Defaulted here and not in the header, because deleting the binding needs its full definition,
// which only this file has.
web_view::~web_view() = default;

page_port web_view::binding::port_of(com::ptr<ICoreWebView2> view, com::ptr<ICoreWebView2Environment> environment) {
    page_port port;
    // The functions capture counted pointers by value, so the port keeps the view and environment
    // alive and needs nothing from the binding. An address that cannot be read comes back as no
    // value.
    port.source = [view]() -> std::optional<std::string> {
        com::co_string source;
        if (FAILED(view->get_Source(source.put()))) return std::nullopt;
        return source.utf8();
    };
    port.post = [view](const std::string& line) {
        // A line that is not valid UTF-8 is dropped, and so is the result of the post: this
        // function gives the exchange no sign of failure.
        if (const auto text = wide::from_utf8(line)) view->PostWebMessageAsString(text->c_str());
    };
    port.post_shared = [view, environment](const std::string& about, const std::vector<std::uint8_t>& bytes) {
        // Shared buffers need newer interfaces on both the view and the environment. When either
        // is absent, or the buffer cannot be made, the answer is false and nothing has been
        // posted.
        const auto poster = view.as<ICoreWebView2_17>(IID_ICoreWebView2_17);
        const auto maker = environment.as<ICoreWebView2Environment12>(IID_ICoreWebView2Environment12);
        if (!poster || !maker) return false;
        com::ptr<ICoreWebView2SharedBuffer> buffer;
        BYTE* memory = nullptr;
        if (FAILED(maker->CreateSharedBuffer(bytes.size(), buffer.put())) || !buffer || FAILED(buffer->get_Buffer(&memory)) ||
            !memory)
            return false;
        // The buffer was created with exactly `bytes.size()` bytes, so the copy fits. It must be
        // complete before the post, because the page gets read-only access to this same memory.
        std::copy(bytes.begin(), bytes.end(), memory);
        const HRESULT posted =
            poster->PostSharedBufferToScript(buffer.get(), COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_ONLY, widen(about).c_str());
        // The host's side goes at once; the memory stays until the page releases its side too.
        buffer->Close();
        return SUCCEEDED(posted);
    };
    return port;
}

void web_view::emit(std::uint64_t channel_id, const bridge::channel_message& message) {
    bound_->exchange_.emit(channel_id, message);
}

void web_view::print(std::function<void(result<void>)> done) {
    // `done` hears that the dialog is shown, not that anything was printed.
    print_view(bound_->view_, bound_->environment_, std::move(done));
}

// The order matters: settings, resource filter and handlers are in place before the scripts, and
// the start page opens after the scripts. Opened earlier, its first requests could miss the
// handler that answers them.
result<void> web_view::binding::bind() {
    ICoreWebView2* view = view_.get();
    com::ptr<ICoreWebView2Settings> settings;
    if (FAILED(view->get_Settings(settings.put())) || !settings) return fail("the web view has no settings");
    apply_desktop_settings(settings.get());

    // Subscribes `on` to one of the view's events, and keeps how to leave it again.
    auto subscribe = [this](auto add, auto remove, const IID& iid, auto handler_interface, auto on) -> bool {
        using handler_type = std::remove_pointer_t<decltype(handler_interface)>;
        EventRegistrationToken token{};
        // `handler_interface` is a null pointer passed only for its type, from which the handler
        // class is chosen; it is never dereferenced.
        auto callback = com::handler<handler_type>(iid, std::move(on));
        if (FAILED(add(callback.get(), &token))) return false;
        // Kept only after a successful add, so the destructor never removes a token that was not
        // given out.
        unsubscribe_.push_back([remove, token] { remove(token); });
        return true;
    };
// Expands to two arguments of `subscribe`, the add and the remove call, with the event's name
// pasted into both. `object` is captured by value: the raw `view` stays valid because `view_`
// holds it until after the unsubscribing, while `menus` is a counted pointer.
#define TAVRIN_VIEW_EVENT(object, name) \
    [object](auto* h, EventRegistrationToken* t) { return object->add_##name(h, t); }, \
        [object](EventRegistrationToken t) { object->remove_##name(t); }

    // The bundle: every request to the app origin, documents and their workers, answered here.
    const std::wstring filter = widen(config::app_origin) + L"/*";
    // The newer interface can also catch requests made by shared and service workers. On an older
    // runtime the plain filter has to do. A refusal of either ends the binding, because without a
    // filter the resource event is not raised for the bundle.
    if (auto sources = view_.as<ICoreWebView2_22>(IID_ICoreWebView2_22)) {
        if (FAILED(sources->AddWebResourceRequestedFilterWithRequestSourceKinds(
                filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)))
            return fail("the web view refused the app origin's resource filter");
    } else if (FAILED(view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL))) {
        return fail("the web view refused the app origin's resource filter");
    }
    // `bound` gathers the results: after the first refusal `&&` skips the later subscriptions, and
    // one check at the end reports the failure.
    bool bound = subscribe(TAVRIN_VIEW_EVENT(view, WebResourceRequested), IID_ICoreWebView2WebResourceRequestedEventHandler,
                           static_cast<ICoreWebView2WebResourceRequestedEventHandler*>(nullptr),
                           [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return on_resource(args); });

    // Only the view's own event: frames have theirs, which nothing here listens to.
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, WebMessageReceived), IID_ICoreWebView2WebMessageReceivedEventHandler,
                               static_cast<ICoreWebView2WebMessageReceivedEventHandler*>(nullptr),
                               [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return on_message(args); });

    auto keep_on_origin = [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        com::co_string uri;
        // A navigation whose address cannot be read is cancelled. One whose text does not convert
        // is judged as an empty address. The same rule serves the main document and the frames.
        if (FAILED(args->get_Uri(uri.put())) || !navigation_allowed(uri.utf8().value_or(""))) args->put_Cancel(TRUE);
        return S_OK;
    };
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, NavigationStarting), IID_ICoreWebView2NavigationStartingEventHandler,
                               static_cast<ICoreWebView2NavigationStartingEventHandler*>(nullptr), keep_on_origin);
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, FrameNavigationStarting), IID_ICoreWebView2NavigationStartingEventHandler,
                               static_cast<ICoreWebView2NavigationStartingEventHandler*>(nullptr), keep_on_origin);

    // Never a second view with a bridge: http(s) goes to the browser, within the open scope.
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, NewWindowRequested), IID_ICoreWebView2NewWindowRequestedEventHandler,
                               static_cast<ICoreWebView2NewWindowRequestedEventHandler*>(nullptr),
                               [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                   // Set before the address is looked at, so that no window opens
                                   // even if the address is unreadable or not one for the browser.
                                   args->put_Handled(TRUE);
                                   com::co_string uri;
                                   if (SUCCEEDED(args->get_Uri(uri.put())))
                                       if (auto text = uri.utf8(); text && opens_in_browser(*text) && host_.open_external)
                                           host_.open_external(*text);
                                   return S_OK;
                               });

    // A new document: what the previous one left in the host goes, and its calls are no
    // longer answered.
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, ContentLoading), IID_ICoreWebView2ContentLoadingEventHandler,
                               static_cast<ICoreWebView2ContentLoadingEventHandler*>(nullptr),
                               [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                                   exchange_.new_document();
                                   return S_OK;
                               });

    // The page asks for nothing more than the bundle gives it: no prompts for the camera,
    // location or notifications.
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, PermissionRequested), IID_ICoreWebView2PermissionRequestedEventHandler,
                               static_cast<ICoreWebView2PermissionRequestedEventHandler*>(nullptr),
                               [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                                   // An explicit denial settles the request; left at its default
                                   // state, it would make the runtime ask the user.
                                   args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
                                   return S_OK;
                               });

    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, WindowCloseRequested), IID_ICoreWebView2WindowCloseRequestedEventHandler,
                               static_cast<ICoreWebView2WindowCloseRequestedEventHandler*>(nullptr),
                               [this](ICoreWebView2*, IUnknown*) {
                                   // The callback may be empty, in which case the page's request
                                   // to close has no effect.
                                   if (close_window_) close_window_();
                                   return S_OK;
                               });

    // A render process that went away takes its document with it; without the browser
    // process the view is dead and the window goes.
    bound = bound && subscribe(TAVRIN_VIEW_EVENT(view, ProcessFailed), IID_ICoreWebView2ProcessFailedEventHandler,
                               static_cast<ICoreWebView2ProcessFailedEventHandler*>(nullptr),
                               [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                   COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                                   // If the kind cannot be read nothing is done, since closing the
                                   // window on a guess could end a session that still works.
                                   if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
                                   if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                                       if (close_window_) close_window_();
                                   } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                                              kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
                                       // An unresponsive page is treated like one that has exited:
                                       // the exchange is told its document is gone, but the window
                                       // stays open.
                                       exchange_.document_gone();
                                   }
                                   return S_OK;
                               });

    // The app origin serves nothing to download; a document download goes to the browser
    // through a new window.
    if (auto downloads = view_.as<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
        // Written out without the macro, with the counted `downloads` captured in both calls. A
        // runtime without this interface goes on without the handler, and this does not count as a
        // failure.
        bound = bound && subscribe([downloads](auto* h, EventRegistrationToken* t) { return downloads->add_DownloadStarting(h, t); },
                                   [downloads](EventRegistrationToken t) { downloads->remove_DownloadStarting(t); },
                                   IID_ICoreWebView2DownloadStartingEventHandler,
                                   static_cast<ICoreWebView2DownloadStartingEventHandler*>(nullptr),
                                   [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
                                       args->put_Cancel(TRUE);
                                       return S_OK;
                                   });
    }
    // Menus only where there is something to edit (windows.webview_settings.cpp).
    if (auto menus = view_.as<ICoreWebView2_11>(IID_ICoreWebView2_11)) {
        bound = bound && subscribe(TAVRIN_VIEW_EVENT(menus, ContextMenuRequested), IID_ICoreWebView2ContextMenuRequestedEventHandler,
                                   static_cast<ICoreWebView2ContextMenuRequestedEventHandler*>(nullptr),
                                   [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
                                       return filter_context_menu(args);
                                   });
    }
#undef TAVRIN_VIEW_EVENT
    // Checked before any script is registered or the page opened, so a view with only some of its
    // handlers never loads the app.
    if (!bound) return fail("the web view refused an event handler");

    // Each script once the previous one is in, then the start page: its first document gets them all.
    std::vector<std::wstring> scripts;
    for (const auto& script : document_scripts(host_, config::app_origin)) {
        auto text = wide::from_utf8(script);
        // A bad script stops the start, because the page would otherwise run without something the
        // host meant it to have.
        if (!text) return fail("a page script is not valid UTF-8");
        scripts.push_back(std::move(*text));
    }
    // The list is shared because registration goes on after this function has returned: each
    // completion handler keeps it alive for the next step.
    return add_scripts(view_, std::make_shared<std::vector<std::wstring>>(std::move(scripts)), 0);
}

result<void> web_view::binding::add_scripts(com::ptr<ICoreWebView2> view, std::shared_ptr<std::vector<std::wstring>> scripts,
                                   std::size_t next) {
    // The index has passed the last script, so the page can open. With two scripts the calls run
    // with 0, 1 and 2, and the third navigates; with none the very first call does.
    if (next == scripts->size()) {
        if (const HRESULT went = view->Navigate(widen(config::start_url).c_str()); FAILED(went))
            return fail("the web view could not open the start page (" + com::hresult_text(went) + ")");
        return {};
    }
    auto added = com::handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [view, scripts, next](HRESULT, LPCWSTR) {
            (void)add_scripts(view, scripts, next + 1);
            return S_OK;
        });
    if (FAILED(view->AddScriptToExecuteOnDocumentCreated((*scripts)[next].c_str(), added.get())))
        return fail("the web view refused a page script");
    return {};
}

// Returning without setting a response leaves the request to the runtime's normal handling. S_OK
// is returned even then, since a problem with one request is no reason to fail the event.
HRESULT web_view::binding::on_resource(ICoreWebView2WebResourceRequestedEventArgs* args) {
    com::ptr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
    com::co_string uri;
    if (FAILED(request->get_Uri(uri.put()))) return S_OK;
    const auto text = uri.utf8();
    // The filter takes only the app origin; anything else is left alone (and the navigation
    // rules keep the view from it).
    if (!text || config::origin_of(*text) != config::app_origin) return S_OK;

    // The whole answer is produced within the event, so no deferral is needed. A refusal by the
    // bundle also arrives as an answer, with its own status and reason.
    const auto answer = answer_bundle_request(host_.serve, *text, config::app_origin);
    const auto stream = stream_of(answer.body);
    com::ptr<ICoreWebView2WebResourceResponse> response;
    if (!stream || FAILED(environment_->CreateWebResourceResponse(stream.get(), answer.status, widen(answer.reason).c_str(),
                                                                   widen(header_lines(answer)).c_str(), response.put())))
        return S_OK;
    // Setting the response is what keeps the request from going to the network.
    args->put_Response(response.get());
    return S_OK;
}

// The paths come from the runtime's file objects only, never from the page's text.
void web_view::binding::take_drop(ICoreWebView2WebMessageReceivedEventArgs* args, const bridge::page_drop& drop) {
    if (!host_.on_file_drop) return;
    com::ptr<ICoreWebView2WebMessageReceivedEventArgs2> with_objects;
    // The dropped files travel beside the message text, on a newer version of the event's
    // arguments. A runtime without it gives no paths, and the drop is ignored.
    if (FAILED(args->QueryInterface(IID_ICoreWebView2WebMessageReceivedEventArgs2,
                                    reinterpret_cast<void**>(with_objects.put()))))
        return;
    com::ptr<ICoreWebView2ObjectCollectionView> objects;
    UINT32 count = 0;
    if (FAILED(with_objects->get_AdditionalObjects(objects.put())) || !objects || FAILED(objects->get_Count(&count))) return;
    std::vector<std::string> paths;
    // The limit counts the objects looked at, not the paths kept: skipped entries use it up too,
    // so a huge collection cannot hold the UI thread for long.
    for (UINT32 i = 0; i < count && i < max_dropped_files; ++i) {
        com::ptr<IUnknown> object;
        if (FAILED(objects->GetValueAtIndex(i, object.put())) || !object) continue;
        // The page may attach objects of other kinds; those that are not files are passed over and
        // the rest still count.
        const auto file = object.as<ICoreWebView2File>(IID_ICoreWebView2File);
        com::co_string path;
        if (!file || FAILED(file->get_Path(path.put()))) continue;
        if (auto text = path.utf8(); text && !text->empty()) paths.push_back(std::move(*text));
    }
    // An empty list is not reported. The position is the one the page sent with its message,
    // unlike the paths.
    if (!paths.empty()) host_.on_file_drop(paths, drop.x, drop.y);
}

HRESULT web_view::binding::on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // The caller is who the runtime says sent it, never what the message says.
    com::co_string source;
    if (FAILED(args->get_Source(source.put()))) return S_OK;
    const auto uri = source.utf8();
    if (!uri) return S_OK;
    com::co_string posted;
    // Fails when the page posted something other than a string; such messages are ignored.
    if (FAILED(args->TryGetWebMessageAsString(posted.put()))) return S_OK;
    // Bounded before anything is converted or copied.
    const std::wstring_view raw = posted.view();
    // Counted in UTF-16 units, the form the runtime delivers, so the limit applies before the
    // UTF-8 text is made. The view points into `posted`, which must stay alive until the
    // conversion is done.
    if (raw.size() > bridge::max_envelope_units) return S_OK;
    const auto text = wide::to_utf8(raw);
    if (!text) return S_OK;

    // The exchange deals with the message itself and hands back a value only for a file drop,
    // which needs the event's arguments to find the paths. That has to happen now, while the event
    // is still being handled.
    if (const auto drop = exchange_.receive({*uri, true}, *text)) take_drop(args, *drop);
    return S_OK;
}

}  // namespace tavrin::platform
