#pragma once
// The WebView2 web view of the main window: the environment with its profile, the bundle
// served at the app origin, the bridge over chrome.webview, and the rules that keep the view
// on the app origin.

#include <WebView2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/page_envelope.hpp"
#include "platform/window.hpp"
#include "platform/windows.com.hpp"

namespace tavrin::platform {

// Starts making an environment: CreateCoreWebView2EnvironmentWithOptions or a stand-in.
// A failure it returns means the handler will never be called.
using environment_factory = std::function<HRESULT(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// The factory of the WebView2 loader in the program's folder; fails when there is none.
result<environment_factory> installed_environment();

// Byte answers from this size on go in a shared buffer rather than as Base64 text.
inline constexpr std::size_t shared_answer_from = 64 * 1024;
// The most files one drop hands to the host.
inline constexpr std::uint32_t max_dropped_files = 4096;

// The scripts every document gets, in order: the chrome.webview prelude, the bridge, then the
// host's own.
std::vector<std::string> document_scripts(const page_host& host);

class web_view {
  public:
    // Binds the view: settings, the bundle, scripts, messages, navigation rules; then goes
    // to the start page. `close_window` is called when the page or the runtime ends the
    // window.
    static result<std::unique_ptr<web_view>> attach(page_host& host, com::ptr<ICoreWebView2Environment> environment,
                                                    com::ptr<ICoreWebView2> view, std::function<void()> close_window);
    ~web_view();

    // A channel message to the page's current document. UI thread.
    void emit(std::uint64_t channel_id, const bridge::channel_message& message);
    // The print dialog over the page (see windows.print.hpp). UI thread.
    void print(std::function<void(result<void>)> done);

    web_view(const web_view&) = delete;
    web_view& operator=(const web_view&) = delete;

  private:
    web_view(page_host& host, com::ptr<ICoreWebView2Environment> environment, com::ptr<ICoreWebView2> view,
             std::function<void()> close_window);
    result<void> bind();
    static result<void> add_scripts(com::ptr<ICoreWebView2> view, std::shared_ptr<std::vector<std::wstring>> scripts,
                                    std::size_t next);

    HRESULT on_resource(ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT on_message(ICoreWebView2WebMessageReceivedEventArgs* args);
    void take_drop(ICoreWebView2WebMessageReceivedEventArgs* args, const bridge::page_drop& drop);

    // What answers arriving later need: the view while it is bound, the document it shows
    // (counted up at each new one), and the token of that document's prelude.
    struct page_link {
        com::ptr<ICoreWebView2> view;
        com::ptr<ICoreWebView2Environment> environment;
        std::uint64_t document = 0;
        std::string token;
        // Posted only while the document is the one that called and the view is on the app origin.
        void post(std::uint64_t from_document, const std::string& line) const;
        // A byte answer in a shared buffer of its own (the runtime's, where it has them);
        // false when it could not go that way.
        bool post_shared(std::uint64_t from_document, const std::string& doc, std::uint64_t seq,
                         const std::vector<std::uint8_t>& bytes) const;
        [[nodiscard]] bool current(std::uint64_t from_document) const;
    };

    page_host& host_;
    com::ptr<ICoreWebView2Environment> environment_;
    com::ptr<ICoreWebView2> view_;
    std::function<void()> close_window_;
    std::shared_ptr<page_link> page_ = std::make_shared<page_link>();
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace tavrin::platform
