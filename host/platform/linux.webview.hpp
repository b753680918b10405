#pragma once
// The web view on WebKitGTK. Its rules (linux.webview.cpp) talk to WebKit through two
// seams, so that a test can run them on a fake engine, as the Windows test runs its twin on
// fake COM objects: `webkit_events`, what WebKit tells the view, as plain values and the few
// WebKit objects anyone can make (user messages); and `webkit_engine`, what the view asks of
// WebKit. The real engine, with the context, the profile, the view widget and its signals,
// is linux.webkit_engine.cpp.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle_requests.hpp"
#include "platform/webview.hpp"

namespace tavrin::platform {

// A navigation WebKit asks about ("decide-policy"), as the view's rules read it.
struct navigation_request {
    std::optional<std::string> uri;
    bool link_clicked = false;  // a link followed, with this mouse button and these modifiers
    unsigned mouse_button = 0;
    unsigned modifiers = 0;  // GdkModifierType
};

// Sends one answer back on the message it answers; takes the answer's floating reference.
using user_message_reply = std::function<void(WebKitUserMessage* answer)>;

// What WebKit tells the view. UI thread.
class webkit_events {
  public:
    virtual ~webkit_events() = default;
    // A request to the app scheme, by its path: the answer, or why there is none (the load
    // then fails with that reason).
    virtual result<bundle_answer> on_request(std::string_view path) = 0;
    // A user message from the page's web process module; false when it is not ours.
    virtual bool on_message(WebKitUserMessage* message, user_message_reply reply) = 0;
    // Whether the view or one of its frames may go there; responses are WebKit's own.
    virtual bool allows(const navigation_request& request) = 0;
    // The page asked for a new window (a target, window.open): none is ever opened.
    virtual void on_new_window(const std::optional<std::string>& uri) = 0;
    // A new document was committed in the view.
    virtual void on_committed() = 0;
    // The web process went away, with its document.
    virtual void on_process_gone() = 0;
    // The page asked to close the window.
    virtual void on_close() = 0;
    // URIs dropped on the view at (x, y); true when the host took them (files among them),
    // and then WebKit never sees the drop.
    virtual bool on_drop(const std::vector<std::string>& uris, int x, int y) = 0;
};

// What the view asks of WebKit. UI thread.
class webkit_engine {
  public:
    virtual ~webkit_engine() = default;
    // Makes the context with the app scheme answered through `events` and `scripts` in every
    // top document, then the view (at once, or when a WebDriver session asks for it), which
    // opens `start_url`.
    virtual result<void> start(webkit_events& events, const std::vector<std::string>& scripts,
                               const std::string& start_url) = 0;
    [[nodiscard]] virtual bool has_view() const = 0;
    // The address the view shows; nothing without a view.
    [[nodiscard]] virtual std::optional<std::string> uri() const = 0;
    // Calls a function body in the page's main frame with named arguments (a{sv}, taken
    // floating); nothing is composed into the script itself.
    virtual void call_in_page(std::string_view body, GVariant* arguments) = 0;
    // The print dialog over the view's window (linux.print.hpp).
    virtual void print(std::function<void(result<void>)> done) = 0;
};

// WebKitGTK itself. `place` puts the view into the window once it exists.
std::unique_ptr<webkit_engine> webkit_gtk_engine(std::function<void(WebKitWebView*)> place);

struct web_view_environment {
    std::unique_ptr<webkit_engine> engine;
};

// The window's web view comes from an engine maker: webkit_gtk_engine, or a stand-in
// (window.hpp's create_main_window).
struct web_view_source {
    std::function<std::unique_ptr<webkit_engine>(std::function<void(WebKitWebView*)> place)> engine;
};

}  // namespace tavrin::platform
