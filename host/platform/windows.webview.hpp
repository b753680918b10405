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
#include "platform/message_exchange.hpp"
#include "platform/window.hpp"
#include "platform/windows.com.hpp"

namespace tavrin::platform {

// Starts making an environment: CreateCoreWebView2EnvironmentWithOptions or a stand-in.
// A failure it returns means the handler will never be called.
using environment_factory = std::function<HRESULT(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// The factory of the WebView2 loader in the program's folder; fails when there is none.
result<environment_factory> installed_environment();

// The most files one drop hands to the host.
inline constexpr std::uint32_t max_dropped_files = 4096;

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

    // The runtime's side of the exchange: the view's address, its web messages, its shared buffers.
    static page_port port_of(com::ptr<ICoreWebView2> view, com::ptr<ICoreWebView2Environment> environment);

    page_host& host_;
    com::ptr<ICoreWebView2Environment> environment_;
    com::ptr<ICoreWebView2> view_;
    std::function<void()> close_window_;
    message_exchange exchange_;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace tavrin::platform
