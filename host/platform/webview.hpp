#pragma once
// The web view of the main window, declared once for every platform. The window makes it
// from what its platform's engine needs (`web_view_environment`, in linux.webview.hpp and
// windows.webview.hpp) and calls nothing else than what is here. The rules it keeps are the
// same everywhere: the bundle at the app origin, the bridge's calls from that origin's top
// document only, answers and channel messages never into a later document, the view and
// its frames kept on the origin, new windows sent to the browser, file drops the host's.

#include <cstdint>
#include <functional>
#include <memory>

#include "bridge/channel_message.hpp"
#include "core/result.hpp"
#include "platform/window.hpp"

namespace tavrin::platform {

// What the platform's engine gives the view to be made of; complete in the platform's header.
struct web_view_environment;

class web_view {
  public:
    // Binds the view: settings, the bundle, scripts, messages, navigation rules; then goes
    // to the start page. `close_window` is called when the page or the engine ends the
    // window. UI thread.
    static result<std::unique_ptr<web_view>> attach(page_host& host, web_view_environment environment,
                                                    std::function<void()> close_window);
    ~web_view();

    // A channel message to the page's current document. UI thread.
    void emit(std::uint64_t channel_id, const bridge::channel_message& message);
    // The print dialog over the page; `done` hears the end of the job, a cancelled dialog
    // included, or why it failed (linux.print.hpp, windows.print.hpp). UI thread.
    void print(std::function<void(result<void>)> done);

    web_view(const web_view&) = delete;
    web_view& operator=(const web_view&) = delete;

  private:
    // The platform's half: everything the view keeps, with its engine's types.
    struct binding;
    explicit web_view(std::unique_ptr<binding> bound);
    std::unique_ptr<binding> bound_;
};

}  // namespace tavrin::platform
