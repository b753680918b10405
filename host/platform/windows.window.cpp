// The main window on Win32, holding a WebView2 controller.

#include "platform/windows.window.hpp"

#include <windowsx.h>

#include <cstdio>

#include "core/paths.hpp"
#include "core/windows.wide.hpp"
#include "platform/windows.environment_options.hpp"

namespace tavrin::platform {
namespace {

// The frameless window's border that resizes it, in logical pixels: the view leaves it free.
constexpr int resize_border = 5;
constexpr wchar_t window_class[] = L"com.tavrin.app.main";

// Owns the Win32 window, the WebView2 controller inside it and the web view bound to that. Window
// messages find their object through the pointer kept in GWLP_USERDATA. The constructor makes the
// window, attach_view fills it, and run shows it and pumps messages until WM_DESTROY posts the
// quit. All of it belongs to one thread, the one whose message loop delivers both the window's
// messages and the runtime's answers.
class win32_main_window final : public main_window {
  public:
    // A constructor cannot return a failure, so one leaves hwnd_ null and create_main_window
    // checks handle(). Messages already arrive during CreateWindowExW, before hwnd_ is assigned.
    win32_main_window(const config::window_settings& settings, page_host host)
        : host_(std::move(host)), settings_(settings) {
        // Registering the name a second time in one process fails, but the first registration
        // still serves, so the result is not looked at.
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &win32_main_window::receive;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
        type.lpszClassName = window_class;
        ::RegisterClassExW(&type);
        const auto title = wide::from_utf8(settings.title).value_or(L"TAVRIN");
        // With the standard frame style the window keeps snapping and its shadow; the frame
        // itself goes in WM_NCCALCSIZE.
        const DWORD style = settings.resizable ? WS_OVERLAPPEDWINDOW : (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME);
        hwnd_ = ::CreateWindowExW(0, window_class, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, settings.width,
                                  settings.height, nullptr, nullptr, type.hInstance, this);
        if (!hwnd_) return;
        // Sizes are logical pixels: scaled to the monitor's DPI, centred in its work area.
        const double scale = scale_factor();
        // At 144 DPI the scale is 1.5, so a window of 800 by 600 becomes 1200 by 900 physical
        // pixels.
        const int width = static_cast<int>(settings.width * scale), height = static_cast<int>(settings.height * scale);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& area = monitor.rcWork;
        // In a work area 1920 wide that starts at 0, a width of 1200 gives x = 360. Adding
        // area.left keeps this right on a monitor that does not start at 0.
        const int x = area.left + (area.right - area.left - width) / 2;
        const int y = area.top + (area.bottom - area.top - height) / 2;
        // SWP_FRAMECHANGED makes the frameless client area take effect at once.
        ::SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    ~win32_main_window() override {
        // The view goes before the controller it came from, and the controller before its parent
        // window. Clearing GWLP_USERDATA first keeps DestroyWindow's messages away from an object
        // being destroyed, so WM_DESTROY posts no quit here. If the window was already closed by
        // the user, WM_DESTROY has done all this and both pointers are null.
        web_.reset();
        if (controller_) controller_->Close();
        if (hwnd_) {
            ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            ::DestroyWindow(hwnd_);
        }
    }

    [[nodiscard]] HWND handle() const { return hwnd_; }

    // Environment, then controller, then the bound view; the message loop runs meanwhile, as
    // the runtime answers through it.
    result<void> attach_view(const environment_factory& environment) {
        // The runtime keeps the profile in EBWebView inside the per-user data folder, beside
        // the log and the cookie jar (prepared and checked at start-up).
        const auto profile = paths::user_data_dir();
        if (auto made = paths::make_private_dir(profile); !made) return made.take_error();
        // The outcome of the start-up, from whichever step ends it. Only the first finish counts,
        // so a later report cannot overwrite it.
        struct progress {
            bool done = false;
            result<void> outcome;
            void finish(result<void> r) {
                if (done) return;
                done = true;
                outcome = std::move(r);
            }
        };
        // Held by both handlers as well as by this function, so it still exists if a handler runs
        // after an early return from the loop.
        auto state = std::make_shared<progress>();
        // Made before the environment handler, which captures it to pass on. What take_controller
        // returns, success or failure, becomes the outcome.
        auto on_controller = com::handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            [this, state](HRESULT hr, ICoreWebView2Controller* controller) {
                if (FAILED(hr) || !controller)
                    return state->finish(fail("the web view could not be created (" + com::hresult_text(hr) + ")")), S_OK;
                state->finish(take_controller(com::ptr<ICoreWebView2Controller>::share(controller)));
                return S_OK;
            });
        auto on_environment = com::handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [this, state, on_controller](HRESULT hr, ICoreWebView2Environment* environment) {
                if (FAILED(hr) || !environment)
                    return state->finish(fail("the WebView2 environment could not be created (" + com::hresult_text(hr) + ")")),
                           S_OK;
                environment_ = com::ptr<ICoreWebView2Environment>::share(environment);
                // If the request itself fails, the controller handler is not called, so the
                // failure must be recorded here or the loop below would wait without end.
                if (const HRESULT asked = environment->CreateCoreWebView2Controller(hwnd_, on_controller.get());
                    FAILED(asked))
                    state->finish(fail("the web view could not be created (" + com::hresult_text(asked) + ")"));
                return S_OK;
            });
        const auto options = environment_options();
        // A failure here is final: the runtime will never call back.
        if (const HRESULT started = environment(profile.c_str(), options.get(), on_environment.get()); FAILED(started))
            return fail("the WebView2 runtime could not be started (" + com::hresult_text(started) + ")");
        MSG message;
        // done changes while a message is being dispatched, so it is looked at after each one. A
        // factory that answers at once has set it already, and then the loop does not run.
        while (!state->done) {
            const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
            if (got <= 0) {
                // This loop has taken WM_QUIT off the queue, so it is posted again with its exit
                // code for the loop outside. A result of -1 is an error and has no such message to
                // pass on.
                if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
                return fail("the window closed before its web view was ready");
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return std::move(state->outcome);
    }

    // Without a view, before it is attached or after the window is destroyed, the message is
    // dropped.
    void emit(std::uint64_t channel_id, const bridge::channel_message& message) override {
        if (web_) web_->emit(channel_id, message);
    }
    void run() override {
        ::ShowWindow(hwnd_, SW_SHOWNORMAL);
        ::SetForegroundWindow(hwnd_);
        if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        MSG message;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
        // both.
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // Posted: quit may be asked from inside one of the view's own events. Unlike a close,
    // it does not wait for the page.
    void quit() override {
        // Set before the message is posted, so that WM_CLOSE finds it and does not ask the host.
        quitting_ = true;
        if (hwnd_) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    }

    // After a click on one of our notifications. The click gives this process the right to
    // take the foreground; the focus then goes on to the view, as on any activation.
    void bring_forward(const std::string&) override {
        // Taking the foreground does not restore a minimised window, so that is done first.
        if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
        ::SetForegroundWindow(hwnd_);
        if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }

    void minimize() override { ::ShowWindow(hwnd_, SW_MINIMIZE); }
    void toggle_maximize() override { ::ShowWindow(hwnd_, ::IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE); }
    // Posted like quit, but without the flag: the host's close_requested may still hold the window
    // open.
    void close() override { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
    // The caption's own move loop, started from where the pointer is, once the bridge call
    // that asked for it has returned.
    void start_dragging() override {
        // The move loop captures the mouse for itself, so a capture held by this thread is let go
        // first. The position is in screen coordinates, as WM_NCLBUTTONDOWN expects.
        POINT at{};
        ::GetCursorPos(&at);
        ::ReleaseCapture();
        ::PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
    }
    [[nodiscard]] bool is_maximized() const override { return ::IsZoomed(hwnd_); }
    [[nodiscard]] bool is_minimized() const override { return ::IsIconic(hwnd_); }
    [[nodiscard]] bool is_focused() const override { return ::GetForegroundWindow() == hwnd_; }
    [[nodiscard]] bool is_visible() const override { return ::IsWindowVisible(hwnd_); }
    [[nodiscard]] bool is_fullscreen() const override { return false; }
    [[nodiscard]] std::string title() const override {
        // One more character than the text, for the terminator GetWindowTextW writes. The count it
        // returns leaves the terminator out and can be below the announced length, so it sets the
        // final size.
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
        return wide::to_utf8(text).value_or("");
    }
    // In physical pixels, like the outer size and position: nothing is divided by the scale
    // factor.
    [[nodiscard]] platform::size inner_size() const override {
        RECT r{};
        ::GetClientRect(hwnd_, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    [[nodiscard]] platform::size outer_size() const override {
        RECT r{};
        ::GetWindowRect(hwnd_, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    [[nodiscard]] platform::position outer_position() const override {
        RECT r{};
        ::GetWindowRect(hwnd_, &r);
        return {r.left, r.top};
    }
    [[nodiscard]] double scale_factor() const override {
        // 96 DPI is a scale of 1 and 144 DPI is 1.5. Without a window, or if the DPI reads as 0,
        // the scale is 1, so callers never get zero.
        const UINT dpi = hwnd_ ? ::GetDpiForWindow(hwnd_) : 96;
        return (dpi ? dpi : 96) / 96.0;
    }
    void print_page(std::function<void(result<void>)> done) override {
        // The callback is answered even when there is no view, so a caller waiting for it is not
        // left hanging.
        if (!web_) return done(fail("the page cannot be printed: the web view is gone"));
        web_->print(std::move(done));
    }
    [[nodiscard]] std::string theme() const override {
        // Starts at 1 so that a missing or unreadable value means light; only a stored 0 that was
        // read properly means dark. The registry is read on each call, so a change by the user
        // shows up the next time.
        DWORD light = 1, size = sizeof light;
        const LSTATUS read = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
        return read == ERROR_SUCCESS && light == 0 ? "dark" : "light";
    }

  private:
    // The controller is stored first because place_view works on controller_. The view gets its
    // bounds and is made visible before attach, which opens the start page. If a later step fails,
    // the controller stays here for the destructor to close.
    result<void> take_controller(com::ptr<ICoreWebView2Controller> controller) {
        controller_ = std::move(controller);
        com::ptr<ICoreWebView2> view;
        if (FAILED(controller_->get_CoreWebView2(view.put())) || !view) return fail("the web view could not be created");
        place_view();
        controller_->put_IsVisible(TRUE);
        auto bound = web_view::attach(host_, {environment_, std::move(view)}, [this] { close(); });
        if (!bound) return bound.take_error();
        web_ = std::move(*bound);
        return {};
    }

    // Zero when maximised or not resizable, as there is nothing to drag then. Otherwise scaled and
    // rounded down: at 150 % the 5 becomes 7.
    [[nodiscard]] int border() const {
        return is_maximized() || !settings_.resizable ? 0 : static_cast<int>(resize_border * scale_factor());
    }

    // The view covers the client area but the border, which stays the window's for resizing.
    void place_view() {
        // WM_SIZE also comes while the window is being made, before there is a controller.
        if (!controller_) return;
        RECT r{};
        ::GetClientRect(hwnd_, &r);
        // Each side moves in by the border: with 5, a client area of 1000 by 700 leaves the view
        // from 5,5 to 995,695.
        const int b = border();
        ::InflateRect(&r, -b, -b);
        controller_->put_Bounds(r);
    }

    [[nodiscard]] LRESULT hit_test(LPARAM at) const {
        // The message gives screen coordinates, which are negative on a monitor left of or above
        // the primary one. GET_X_LPARAM and GET_Y_LPARAM keep the sign.
        POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        ::ScreenToClient(hwnd_, &p);
        RECT r{};
        ::GetClientRect(hwnd_, &r);
        const int b = border();
        // With a border of 5 and a width of 1000, x from 0 to 4 is left and from 995 to 999 right.
        // With a border of 0 no point inside the client area matches, and the answer is HTCLIENT.
        const bool left = p.x < b, right = p.x >= r.right - b, top = p.y < b, bottom = p.y >= r.bottom - b;
        // Corners come before sides: a point in the top left corner is also on the top edge, and
        // would otherwise resize in one direction only.
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        return HTCLIENT;
    }

    static LRESULT CALLBACK receive(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
        // CreateWindowExW passes the object along, and this message is where it is tied to the
        // window. Messages that come earlier, such as the first WM_GETMINMAXINFO, find no object
        // and get the default handling. This one also ends in DefWindowProcW, whose answer lets
        // the creation go on.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<win32_main_window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return ::DefWindowProcW(hwnd, message, w, l);
        switch (message) {
            case WM_NCCALCSIZE:
                // No frame and no caption: the client area is the whole window (the page
                // draws its own title bar). Maximised, the frame would hang off the screen.
                if (w && !self->settings_.decorations) {
                    if (::IsZoomed(hwnd)) {
                        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(l);
                        // The rectangle comes in as the window's and goes out as the client area.
                        // If the two metrics add up to 8, a maximised window placed at -8,-8 gets
                        // a client area that starts at 0,0.
                        const int frame = ::GetSystemMetricsForDpi(SM_CXFRAME, ::GetDpiForWindow(hwnd)) +
                                          ::GetSystemMetricsForDpi(SM_CXPADDEDBORDER, ::GetDpiForWindow(hwnd));
                        ::InflateRect(&params->rgrc[0], -frame, -frame);
                    }
                    return 0;
                }
                break;
            case WM_NCHITTEST:
                // With no frame left, the system cannot tell where the window is resized from;
                // hit_test names the edges for it.
                if (!self->settings_.decorations) return self->hit_test(l);
                break;
            case WM_GETMINMAXINFO: {
                auto* limits = reinterpret_cast<MINMAXINFO*>(l);
                // The minimum is configured in logical pixels but tracked in physical ones: 400 at
                // a scale of 1.5 becomes 600.
                const double scale = self->scale_factor();
                limits->ptMinTrackSize.x = static_cast<LONG>(self->settings_.min_width * scale);
                limits->ptMinTrackSize.y = static_cast<LONG>(self->settings_.min_height * scale);
                return 0;
            }
            case WM_DPICHANGED: {
                // The system's rectangle fits the window to the new DPI. Applying it brings a
                // WM_SIZE when the size changes, and place_view then works out the border at the
                // new scale.
                const auto* suggested = reinterpret_cast<const RECT*>(l);
                ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                return 0;
            }
            case WM_SIZE:
                // A minimised window's view stops drawing; it comes back with the window.
                if (self->controller_) self->controller_->put_IsVisible(w != SIZE_MINIMIZED);
                self->place_view();
                return 0;
            case WM_SETFOCUS:
                // The window itself takes no keyboard input, so focus is passed on to the page.
                if (self->controller_) self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
                return 0;
            case WM_MOVE:
                // The view is not told of its parent's moves by itself, and needs them to place
                // what it shows in windows of its own.
                if (self->controller_) self->controller_->NotifyParentWindowPositionChanged();
                return 0;
            case WM_CLOSE:
                // Not yet: the host closes the window again once the page is done or the wait is over.
                if (!self->quitting_ && self->host_.close_requested && !self->host_.close_requested()) return 0;
                // DefWindowProcW then destroys the window, which leads to WM_DESTROY below.
                break;
            case WM_DESTROY:
                // Same order as in the destructor: view, then controller. Clearing hwnd_ keeps the
                // destructor from destroying the window again, and clearing the user data sends
                // the messages that still follow to the default handling. The quit ends run, or
                // makes attach_view fail if the view was not ready.
                self->web_.reset();
                if (self->controller_) self->controller_->Close();
                self->controller_.reset();
                self->hwnd_ = nullptr;
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                ::PostQuitMessage(0);
                return 0;
            default:
                break;
        }
        return ::DefWindowProcW(hwnd, message, w, l);
    }

    page_host host_;
    config::window_settings settings_;
    HWND hwnd_ = nullptr;
    // Set by quit and never cleared: from then on WM_CLOSE no longer asks the host.
    bool quitting_ = false;
    // Kept from the environment's callback until take_controller passes it to the bound view
    // together with the controller's view.
    com::ptr<ICoreWebView2Environment> environment_;
    com::ptr<ICoreWebView2Controller> controller_;
    std::unique_ptr<web_view> web_;
};

}  // namespace

bool init_toolkit(int&, char**&) {
    // The manifest asks for per-monitor DPI awareness too; this covers a program started
    // without it (a test harness).
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // WebView2 needs a single-threaded apartment with a message loop. S_FALSE, for a thread
    // already set up this way, counts as success; a thread already in the other mode makes this
    // fail.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(com);
}

// Converts implicitly to a source, with the reason inside when there is no loader;
// create_main_window then reports it.
web_view_source installed_web_view() { return installed_environment(); }

result<std::unique_ptr<main_window>> create_main_window(const config::window_settings& settings, page_host host,
                                                        web_view_source source) {
    auto& environment = source.environment;
    // Checked before the window is made, so no window is created when there is nothing to fill it.
    if (!environment) return environment.take_error();
    auto window = std::make_unique<win32_main_window>(settings, std::move(host));
    if (!window->handle()) return fail("the main window could not be created");
    // On failure the window object goes out of scope here, and its destructor closes the
    // controller and destroys the window.
    if (auto attached = window->attach_view(*environment); !attached) return attached.take_error();
    return std::unique_ptr<main_window>(std::move(window));
}

result<std::unique_ptr<main_window>> main_window::create(const config::window_settings& settings, page_host host) {
    auto window = create_main_window(settings, std::move(host), installed_web_view());
    // The dialog comes in addition to the error, which still goes back to the caller.
    if (!window) show_missing_runtime_dialog();
    return window;
}

}  // namespace tavrin::platform
