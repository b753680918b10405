#pragma once
// The main window and its web view. Portable interface; the implementation is per platform.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dispatch.hpp"
#include "bundle/serve.hpp"
#include "config/app_config.hpp"

namespace tavrin::platform {

// What the window needs from the rest of the host.
struct page_host {
    // Answers a request to the app origin.
    std::function<result<bundle::response>(std::string_view path)> serve;
    // Scripts every page gets before its own, in order.
    std::vector<std::string> page_scripts;
    // One bridge message from a page, with the byte arrays that came beside it. UI thread.
    std::function<void(std::string_view message, bridge::attached_bytes attached, const bridge::caller& from,
                       bridge::page_answer answer, bridge::channel_sender emit)>
        on_message;
    // The web view committed a new document: what the previous one left in the host
    // (requests, body streams, event listeners) can go. UI thread; may be empty.
    std::function<void()> on_new_document;
    // A page asked for a new window on an http(s) URL.
    std::function<void(const std::string& url)> open_external;
    // Files dropped on the window (local paths, window coordinates). The host takes file
    // drops itself, so a dropped file never becomes a navigation of the view.
    std::function<void(const std::vector<std::string>& paths, int x, int y)> on_file_drop;
    // The window is asked to close (by the page, the user or the desktop); false keeps it
    // open for now, the host closing it later through close(). UI thread. May be empty:
    // the window closes.
    std::function<bool()> close_requested;
};

struct size {
    int width, height;
};
struct position {
    int x, y;
};

// Window operations the bridge's window commands use. UI thread only.
class window_ops {
  public:
    virtual ~window_ops() = default;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    virtual void close() = 0;
    // Moves the window with the pointer, from the mouse press that asked for it.
    virtual void start_dragging() = 0;
    [[nodiscard]] virtual bool is_maximized() const = 0;
    [[nodiscard]] virtual bool is_minimized() const = 0;
    [[nodiscard]] virtual bool is_focused() const = 0;
    [[nodiscard]] virtual bool is_visible() const = 0;
    [[nodiscard]] virtual bool is_fullscreen() const = 0;
    [[nodiscard]] virtual std::string title() const = 0;
    [[nodiscard]] virtual size inner_size() const = 0;
    [[nodiscard]] virtual size outer_size() const = 0;
    [[nodiscard]] virtual position outer_position() const = 0;
    [[nodiscard]] virtual double scale_factor() const = 0;
    [[nodiscard]] virtual std::string theme() const = 0;
    // Prints the page on A4 through the system's print dialog; `done` hears the end of the
    // job (a cancelled dialog included) or why it failed.
    virtual void print_page(std::function<void(result<void>)> done) = 0;
};

class main_window : public window_ops {
  public:
    // Creates the window from its settings, centred, with its web view pointed at the
    // start page. Fails with a description when the web view cannot be made.
    static result<std::unique_ptr<main_window>> create(const config::window_settings& settings, page_host host);

    // Sends one message to a page-side channel. UI thread.
    virtual void emit(std::uint64_t channel_id, const bridge::channel_message& message) = 0;
    // Runs the event loop until the window closes or quit() is called.
    virtual void run() = 0;
    virtual void quit() = 0;
    // Raises the window and gives it the focus (after a click on one of our notifications),
    // with the desktop's token for that when there is one. UI thread.
    virtual void bring_forward(const std::string& startup_token) = 0;
};

// Where the window's web view comes from: the platform's engine, or a stand-in in tests.
// Complete in the platform's header (linux.webview.hpp, windows.webview.hpp).
struct web_view_source;

// The platform's own engine: WebKitGTK, or the WebView2 loader in the program's folder.
web_view_source installed_web_view();

// The window with its web view made from `source`, without any dialog: fails when the
// engine cannot be started or answers with a failure. main_window::create is this with
// installed_web_view(), and the missing-runtime dialog on failure.
result<std::unique_ptr<main_window>> create_main_window(const config::window_settings& settings, page_host host,
                                                        web_view_source source);

// Prepares the toolkit on the main thread; false when no display can be opened.
bool init_toolkit(int& argc, char**& argv);

// The error dialog shown when the platform's web view runtime is missing.
void show_missing_runtime_dialog();

// What a start-up error dialog says: the program could not start, then the error itself.
inline constexpr std::string_view startup_error_title = "TAVRIN";
inline constexpr std::string_view startup_error_heading = "TAVRIN n’a pas pu démarrer.";

// Shows why the program cannot start and waits until the user has closed the dialog: a
// program without a console has no other way to say it. Main thread; does nothing when no
// display can be opened.
void show_startup_error(const std::string& message);

}  // namespace tavrin::platform
