/*
 * All the fakes share one reference-counting base and keep their state in public fields, which a
 * test sets beforehand and reads afterwards. A test puts a view in a controller and the controller
 * in the environment's `made`; the backend then asks for them in the usual COM order and
 * subscribes through the add_ methods. To raise an event, the test invokes the kept on_ handler
 * with one of the argument classes, then looks at what the backend wrote into it. Interfaces
 * handed out carry a reference for the caller, so the backend's releases balance and the test's
 * own pointers stay valid.
 */
#pragma once
// Fakes of the WebView2 objects the backend talks to, on the generated E_NOTIMPL bases:
// they record what the backend asks and keep its event handlers, so that a test can raise
// the runtime's events. What they assume of the real runtime is listed in
// host/platform/WINDOWS-WEBVIEW.md.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "core/ui_thread.hpp"
#include "platform/windows.com.hpp"
#include "webview2_notimpl.hpp"

namespace tavrin::platform::fakes {

// IUnknown for a fake: its own interface and IUnknown, counted references.
template <class Base>
class object : public Base {
  public:
    // The count starts at one, held by whoever created the object. The id is kept by reference, so
    // pass one of the IID constants, not a temporary.
    explicit object(const IID& iid) : iid_(iid) {}
    // Release() deletes through this base, and COM interfaces have no virtual destructor of their
    // own; without this one the strings and vectors of the derived fakes would not be destroyed.
    virtual ~object() = default;
    // Matches two ids exactly and does not walk up the inheritance chain. A fake that offers more
    // than its first interface overrides this, tests the further ids and falls back here for the
    // rest.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
            *out = static_cast<Base*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied because the member is gone once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  private:
    const IID& iid_;
    std::atomic<ULONG> refs_{1};
};

template <class T, class... A>
com::ptr<T> make(A&&... args) {
    // The new object's first reference passes to the returned pointer, so no AddRef is made; an
    // extra one would keep the object alive for good.
    return com::ptr<T>::adopt(new T(std::forward<A>(args)...));
}

// A reference of its own to what a fake holds, as a get_ property hands it out.
template <class Interface, class Held>
HRESULT hand_out(const com::ptr<Held>& held, Interface** out) {
    // The caller releases what it receives, so it needs its own count. `held` must not be empty,
    // as it is used before `out` is written.
    held->AddRef();
    *out = held.get();
    return S_OK;
}

// The settings of every version the backend asks for, unless `newest` is lower (an older runtime).
class settings final : public object<ICoreWebView2Settings6_notimpl> {
  public:
    // The first interface is the identity; the later ones depend on `newest`. With settings(3),
    // requests for versions 2 and 3 succeed and version 4 gets E_NOINTERFACE, which lets a test
    // check that the backend copes without the later switches.
    explicit settings(int newest = 6) : object(IID_ICoreWebView2Settings), newest(newest) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const IID* later[] = {&IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3, &IID_ICoreWebView2Settings4,
                              &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6};
        // Version 2 sits at index 0, hence the offset. The table ends at version 6, so `newest`
        // must not exceed 6; at 1 the loop does not run and just the first interface is left. One
        // pointer serves every version because each settings interface extends the one before it.
        for (int version = 2; version <= newest; ++version)
            if (IsEqualIID(riid, *later[version - 2])) {
                *out = static_cast<ICoreWebView2Settings6*>(this);
                AddRef();
                return S_OK;
            }
        return object::QueryInterface(riid, out);
    }
    int newest;
    // Keyed by the property name without put_, for example "IsScriptEnabled". A setting the
    // backend never touched has no entry, which tells it apart from one set to FALSE.
    std::map<std::string, BOOL> values;
// Makes a setter that stores its value under its own name, so the key cannot drift from the
// method.
#define TAVRIN_FAKE_SETTING(name)                                 \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
        values[#name] = value;                                    \
        return S_OK;                                              \
    }
    // Properties not listed here keep the base's E_NOTIMPL, so a backend that sets a new one needs
    // a line added.
    TAVRIN_FAKE_SETTING(IsScriptEnabled)
    TAVRIN_FAKE_SETTING(IsWebMessageEnabled)
    TAVRIN_FAKE_SETTING(AreDefaultScriptDialogsEnabled)
    TAVRIN_FAKE_SETTING(AreDevToolsEnabled)
    TAVRIN_FAKE_SETTING(AreHostObjectsAllowed)
    TAVRIN_FAKE_SETTING(IsZoomControlEnabled)
    TAVRIN_FAKE_SETTING(IsStatusBarEnabled)
    TAVRIN_FAKE_SETTING(AreBrowserAcceleratorKeysEnabled)
    TAVRIN_FAKE_SETTING(IsPasswordAutosaveEnabled)
    TAVRIN_FAKE_SETTING(IsGeneralAutofillEnabled)
    TAVRIN_FAKE_SETTING(IsPinchZoomEnabled)
    TAVRIN_FAKE_SETTING(IsSwipeNavigationEnabled)
#undef TAVRIN_FAKE_SETTING
};

class response final : public object<ICoreWebView2WebResourceResponse_notimpl> {
  public:
    // Copies the stream's content at once and does not keep the stream, so a test can read the
    // body after the backend has released it. The content must be a real stream, since it is used
    // without a null check.
    response(IStream* content, int status, std::wstring reason, std::wstring headers)
        : object(IID_ICoreWebView2WebResourceResponse), status(status), reason(std::move(reason)),
          headers(std::move(headers)) {
        STATSTG stat{};
        // STATFLAG_NONAME spares the name string, which the caller would otherwise have to free.
        content->Stat(&stat, STATFLAG_NONAME);
        body.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
        ULONG read = 0;
        content->Read(body.data(), static_cast<ULONG>(body.size()), &read);
        // Reading starts at the stream's current position, so fewer bytes than its full size can
        // arrive; the body is cut to what did.
        body.resize(read);
    }
    int status;
    std::wstring reason, headers;
    std::string body;
};

class view;

// Holds the view; records where the window puts it.
class controller final : public object<ICoreWebView2Controller_notimpl> {
  public:
    explicit controller(com::ptr<ICoreWebView2> view) : object(IID_ICoreWebView2Controller), the_view(std::move(view)) {}
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
        the_view->AddRef();
        *out = the_view.get();
        return S_OK;
    }
    // Keeps the last rectangle only; earlier ones are overwritten.
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
        bounds = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
        visible = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
        ++focus_moves;
        return S_OK;
    }
    // Accepted so that the backend sees success, but leaves no trace for a test to read.
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    // Just sets the flag: the view stays alive and reachable, so a test can still inspect it after
    // the window has gone.
    HRESULT STDMETHODCALLTYPE Close() override {
        closed = true;
        return S_OK;
    }
    com::ptr<ICoreWebView2> the_view;
    RECT bounds{};
    BOOL visible = FALSE;
    bool closed = false;
    int focus_moves = 0;
};

// Memory of its own; records whether the host closed its side.
class shared_buffer final : public object<ICoreWebView2SharedBuffer_notimpl> {
  public:
    // The memory starts zeroed and is never resized here, so a pointer from get_Buffer stays valid
    // while the object lives.
    explicit shared_buffer(UINT64 size) : object(IID_ICoreWebView2SharedBuffer), memory(size) {}
    HRESULT STDMETHODCALLTYPE get_Size(UINT64* out) override {
        *out = memory.size();
        return closed ? E_FAIL : S_OK;
    }
    // After Close() the pointer is null and the call fails, so a host that writes or posts too
    // late is noticed.
    HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** out) override {
        *out = closed ? nullptr : memory.data();
        return closed ? E_FAIL : S_OK;
    }
    // The bytes stay in `memory`, so a test can compare them even after the host has closed its
    // side.
    HRESULT STDMETHODCALLTYPE Close() override {
        closed = true;
        return S_OK;
    }
    std::vector<BYTE> memory;
    bool closed = false;
};

// The environment, with shared buffers (…Environment12).
class environment final : public object<ICoreWebView2Environment12_notimpl> {
  public:
    environment() : object(IID_ICoreWebView2Environment) {}
    // Offers the first environment interface and version 12 alone; the versions in between are
    // refused, although the object's type includes them.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_ICoreWebView2Environment12)) {
            *out = static_cast<ICoreWebView2Environment12*>(this);
            AddRef();
            return S_OK;
        }
        return object::QueryInterface(riid, out);
    }
    // Holds every buffer made, in order, so that a test can check its bytes and its `closed` flag
    // after the backend let go of it.
    std::vector<com::ptr<shared_buffer>> buffers;
    HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** out) override {
        buffers.push_back(make<shared_buffer>(size));
        // One reference belongs to the list and this one to the caller.
        buffers.back()->AddRef();
        *out = buffers.back().get();
        return S_OK;
    }
    // The controller it hands out, later, from the message loop, as the runtime does.
    com::ptr<controller> made;
    // The window the backend named as the view's parent, for a test to compare.
    HWND parent = nullptr;
    // Set `made` before the backend gets here: the completion reports S_OK with whatever pointer
    // is in it. The handler and the controller are both held by the queued work, so neither the
    // backend's release nor a later change of `made` affects this request.
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND window, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
        parent = window;
        auto later = com::ptr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(done);
        auto handed = made;
        run_on_ui([later, handed] { later->Invoke(S_OK, handed.get()); });
        return S_OK;
    }
    // The new object's first reference goes straight to the caller, so no AddRef follows.
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** out) override {
        *out = new response(content, status, reason, headers);
        return S_OK;
    }
};

// The view: records the filter, the scripts, the navigation and the posted messages, and
// keeps one handler per event.
class view final : public object<ICoreWebView2_17_notimpl> {
  public:
    view() : object(IID_ICoreWebView2) {}
    // Also what the backend asks of later versions: downloads (_4), context menus (_11), shared
    // buffers (_17) and, unless `printing` is off (an older runtime), printing to PDF (_7) and
    // the print dialog (_16).
    bool printing = true;
    // Printing needs the switch as well as the right id: with `printing` off, _7 and _16 are
    // refused while _4, _11 and _17 are still granted. Versions not named here, such as _2, are
    // refused in either case.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        const bool printer = IsEqualIID(riid, IID_ICoreWebView2_7) || IsEqualIID(riid, IID_ICoreWebView2_16);
        if (IsEqualIID(riid, IID_ICoreWebView2_4) || IsEqualIID(riid, IID_ICoreWebView2_11) ||
            IsEqualIID(riid, IID_ICoreWebView2_17) || (printing && printer)) {
            *out = static_cast<ICoreWebView2_17*>(this);
            AddRef();
            return S_OK;
        }
        return object::QueryInterface(riid, out);
    }
    // What one shared post carried. The bytes are a copy taken at posting time, so closing the
    // buffer afterwards does not alter the record.
    struct shared_post {
        std::vector<BYTE> bytes;
        COREWEBVIEW2_SHARED_BUFFER_ACCESS access;
        std::wstring about;
    };
    std::vector<shared_post> shared_posts;
    HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* buffer, COREWEBVIEW2_SHARED_BUFFER_ACCESS access,
                                                       LPCWSTR about) override {
        BYTE* memory = nullptr;
        UINT64 size = 0;
        // A closed buffer fails in get_Buffer, so posting after Close() returns E_INVALIDARG and
        // records nothing. The order in the backend must therefore be fill, post, close.
        if (FAILED(buffer->get_Buffer(&memory)) || FAILED(buffer->get_Size(&size))) return E_INVALIDARG;
        shared_posts.push_back({{memory, memory + size}, access, about});
        return S_OK;
    }
    std::vector<COREWEBVIEW2_PRINT_DIALOG_KIND> print_dialogs;
    // Set this to a failure code to see how the backend handles a dialog that will not open; the
    // kind is recorded all the same.
    HRESULT print_dialog_answer = S_OK;
    HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND kind) override {
        print_dialogs.push_back(kind);
        return print_dialog_answer;
    }
    std::vector<std::wstring> pdf_files;
    com::ptr<ICoreWebView2PrintToPdfCompletedHandler> on_pdf_printed;
    // Writes no file and does not complete by itself: the print stays pending until the test
    // invokes on_pdf_printed with the outcome it wants. A second print replaces the kept handler.
    HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR path, ICoreWebView2PrintSettings*,
                                         ICoreWebView2PrintToPdfCompletedHandler* done) override {
        pdf_files.emplace_back(path);
        on_pdf_printed = com::ptr<ICoreWebView2PrintToPdfCompletedHandler>::share(done);
        return S_OK;
    }
    // Can be swapped before the backend asks for it, for example for make<settings>(1), to act as
    // an older runtime.
    com::ptr<settings> the_settings = make<settings>();
    // The address get_Source reports. Navigate() does not change it, so a test that wants the view
    // elsewhere assigns it directly.
    std::wstring source = L"http://tavrin.localhost/index.html";
    std::vector<std::wstring> filters, scripts, navigations, posted;
    // The event names in the order of subscription. Names stay after a handler is removed, so this
    // is a history and not the current set.
    std::vector<std::string> subscribed;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
        the_settings->AddRef();
        *out = the_settings.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return com::copy_out(source, out); }
    // Records the address without loading it or raising any event; the test raises
    // NavigationStarting or ContentLoading itself.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        navigations.emplace_back(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
        filters.emplace_back(uri);
        return S_OK;
    }
    // Completes inside the call, before it returns, so the backend must be ready for its handler
    // to run at once. A null handler is accepted, and every script gets the same id.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
        scripts.emplace_back(script);
        if (done) done->Invoke(S_OK, L"script");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
        posted.emplace_back(message);
        return S_OK;
    }

// For each event this makes a handler field and its add and remove pair. The token is the running
// count of subscriptions, so the first event gets 1 and the second 2. A second add for the same
// event replaces the first handler, and remove empties the field without looking at the token.
#define TAVRIN_FAKE_EVENT(name, handler_type)                                                      \
    com::ptr<handler_type> on_##name;                                                              \
    HRESULT STDMETHODCALLTYPE add_##name(handler_type* h, EventRegistrationToken* token) override { \
        on_##name = com::ptr<handler_type>::share(h);                                              \
        subscribed.push_back(#name);                                                               \
        token->value = static_cast<std::int64_t>(subscribed.size());                               \
        return S_OK;                                                                               \
    }                                                                                              \
    HRESULT STDMETHODCALLTYPE remove_##name(EventRegistrationToken) override {                     \
        on_##name.reset();                                                                         \
        return S_OK;                                                                               \
    }
    // The top frame and the subframes have the same handler type but separate fields, so a test
    // chooses which navigation it raises by the field it invokes.
    TAVRIN_FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
    TAVRIN_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    TAVRIN_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    TAVRIN_FAKE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    TAVRIN_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    TAVRIN_FAKE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
    TAVRIN_FAKE_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
    TAVRIN_FAKE_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
    TAVRIN_FAKE_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
    TAVRIN_FAKE_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
    TAVRIN_FAKE_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
#undef TAVRIN_FAKE_EVENT
};

// Stands for a dropped file: the one thing it can tell is its path.
class file final : public object<ICoreWebView2File_notimpl> {
  public:
    explicit file(std::wstring path) : object(IID_ICoreWebView2File), path(std::move(path)) {}
    HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* out) override { return com::copy_out(path, out); }
    std::wstring path;
};

class objects final : public object<ICoreWebView2ObjectCollectionView_notimpl> {
  public:
    // Takes plain IUnknown pointers, so a test can mix files with objects of another kind or with
    // empty entries.
    explicit objects(std::vector<com::ptr<IUnknown>> items) : object(IID_ICoreWebView2ObjectCollectionView), items(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* out) override {
        *out = static_cast<UINT32>(items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 i, IUnknown** out) override {
        if (i >= items.size()) return E_INVALIDARG;
        *out = items[i].get();
        // An empty entry is handed out as null with S_OK, so callers must check the pointer as
        // well as the result.
        if (*out) (*out)->AddRef();
        return S_OK;
    }
    std::vector<com::ptr<IUnknown>> items;
};

// A message from the page: the sender's address, the text, and any objects sent beside it.
class message_args final : public object<ICoreWebView2WebMessageReceivedEventArgs2_notimpl> {
  public:
    message_args(std::wstring source, std::wstring text, bool is_string = true)
        : object(IID_ICoreWebView2WebMessageReceivedEventArgs), source(std::move(source)), text(std::move(text)),
          is_string(is_string) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_ICoreWebView2WebMessageReceivedEventArgs2)) {
            *out = static_cast<ICoreWebView2WebMessageReceivedEventArgs2*>(this);
            AddRef();
            return S_OK;
        }
        return object::QueryInterface(riid, out);
    }
    HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** out) override {
        // Builds a new collection from the present content of `additional` on each call, so
        // entries added later do not show up in one already handed out.
        auto made = make<objects>(additional);
        // `made` drops its own reference on return; without this one the caller would get a
        // deleted object.
        made->AddRef();
        *out = made.get();
        return S_OK;
    }
    std::vector<com::ptr<IUnknown>> additional;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return com::copy_out(source, out); }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
        // With is_string false this acts like a message posted as an object rather than as a
        // string, and `out` is left unwritten.
        if (!is_string) return E_INVALIDARG;
        return com::copy_out(text, out);
    }
    std::wstring source, text;
    bool is_string;
};

// Serves both the top frame and the subframes, since the two events share this argument type.
class navigation_args final : public object<ICoreWebView2NavigationStartingEventArgs_notimpl> {
  public:
    explicit navigation_args(std::wstring uri) : object(IID_ICoreWebView2NavigationStartingEventArgs), uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return com::copy_out(uri, out); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancelled = value;
        return S_OK;
    }
    std::wstring uri;
    // Starts as FALSE, so a navigation the backend does not touch counts as allowed.
    BOOL cancelled = FALSE;
};

class new_window_args final : public object<ICoreWebView2NewWindowRequestedEventArgs_notimpl> {
  public:
    explicit new_window_args(std::wstring uri) : object(IID_ICoreWebView2NewWindowRequestedEventArgs), uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return com::copy_out(uri, out); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value;
        return S_OK;
    }
    std::wstring uri;
    // Stays FALSE unless the backend takes the request over, in which case the runtime would open
    // no window of its own.
    BOOL handled = FALSE;
};

// Answers for the address only; asking it for the method, headers or content gives the base's
// E_NOTIMPL.
class request final : public object<ICoreWebView2WebResourceRequest_notimpl> {
  public:
    explicit request(std::wstring uri) : object(IID_ICoreWebView2WebResourceRequest), uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return com::copy_out(uri, out); }
    std::wstring uri;
};

class resource_args final : public object<ICoreWebView2WebResourceRequestedEventArgs_notimpl> {
  public:
    explicit resource_args(std::wstring uri)
        : object(IID_ICoreWebView2WebResourceRequestedEventArgs), the_request(make<request>(std::move(uri))) {}
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
        the_request->AddRef();
        *out = the_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* r) override {
        // The cast holds only for responses that came from the environment fake above; no other
        // implementation may be passed in. The shared reference keeps the answer readable after
        // the handler returns.
        answered = com::ptr<response>::share(static_cast<response*>(r));
        return S_OK;
    }
    com::ptr<request> the_request;
    // Empty until the backend answers, which shows a test that a request was left alone.
    com::ptr<response> answered;
};

class permission_args final : public object<ICoreWebView2PermissionRequestedEventArgs_notimpl> {
  public:
    permission_args() : object(IID_ICoreWebView2PermissionRequestedEventArgs) {}
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
        state = value;
        return S_OK;
    }
    // Begins at DEFAULT, so a test can tell an explicit allow or deny from a request that was
    // ignored.
    COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// Carries no data: the event itself is what the backend reacts to.
class content_loading_args final : public object<ICoreWebView2ContentLoadingEventArgs_notimpl> {
  public:
    content_loading_args() : object(IID_ICoreWebView2ContentLoadingEventArgs) {}
};

class download_args final : public object<ICoreWebView2DownloadStartingEventArgs_notimpl> {
  public:
    download_args() : object(IID_ICoreWebView2DownloadStartingEventArgs) {}
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancelled = value;
        return S_OK;
    }
    // A download goes ahead unless the backend sets this.
    BOOL cancelled = FALSE;
};

class process_failed_args final : public object<ICoreWebView2ProcessFailedEventArgs_notimpl> {
  public:
    // The kind is chosen by the test, so it can present the end of a render process or of the
    // whole browser process.
    explicit process_failed_args(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : object(IID_ICoreWebView2ProcessFailedEventArgs), kind(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
        *out = kind;
        return S_OK;
    }
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
};

// A context menu as the runtime offers it: its items by name and kind, and what was clicked.
class menu_item final : public object<ICoreWebView2ContextMenuItem_notimpl> {
  public:
    // The backend can tell items apart by name and kind; other properties of an item are not
    // implemented.
    menu_item(std::wstring name, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind)
        : object(IID_ICoreWebView2ContextMenuItem), name(std::move(name)), kind(kind) {}
    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* out) override { return com::copy_out(name, out); }
    HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* out) override {
        *out = kind;
        return S_OK;
    }
    std::wstring name;
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind;
};

class menu_items final : public object<ICoreWebView2ContextMenuItemCollection_notimpl> {
  public:
    menu_items() : object(IID_ICoreWebView2ContextMenuItemCollection) {}
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* out) override {
        *out = static_cast<UINT32>(items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 i, ICoreWebView2ContextMenuItem** out) override {
        // An index past the end fails and leaves `out` unwritten.
        return i < items.size() ? hand_out(items[i], out) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 i) override {
        if (i >= items.size()) return E_INVALIDARG;
        // The items behind the removed one move down by one: removing index 1 of three puts the
        // old item 2 at index 1. A loop that removes while it counts upward would skip that item,
        // so walk from the end.
        items.erase(items.begin() + i);
        return S_OK;
    }
    std::vector<com::ptr<menu_item>> items;
};

class menu_target final : public object<ICoreWebView2ContextMenuTarget_notimpl> {
  public:
    // Both flags are fixed by the test: whether the click was in an editable field and whether
    // text was selected.
    menu_target(BOOL editable, BOOL selection) : object(IID_ICoreWebView2ContextMenuTarget), editable(editable), selection(selection) {}
    HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* out) override {
        *out = editable;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* out) override {
        *out = selection;
        return S_OK;
    }
    BOOL editable, selection;
};

class context_menu_args final : public object<ICoreWebView2ContextMenuRequestedEventArgs_notimpl> {
  public:
    context_menu_args(BOOL editable, BOOL selection)
        : object(IID_ICoreWebView2ContextMenuRequestedEventArgs), target(make<menu_target>(editable, selection)) {}
    // Hands out the collection itself, not a copy, so what the backend removes is gone from
    // `items` and the test sees the menu as it would be shown.
    HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** out) override {
        return hand_out(items, out);
    }
    HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** out) override {
        return hand_out(target, out);
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value;
        return S_OK;
    }
    // Starts empty; the test adds the items the runtime would offer before it raises the event.
    com::ptr<menu_items> items = make<menu_items>();
    com::ptr<menu_target> target;
    // When the backend sets this, it has dealt with the menu itself; FALSE leaves the runtime to
    // show what remains in `items`.
    BOOL handled = FALSE;
};

}  // namespace tavrin::platform::fakes
