// The main window on GTK 3 with a WebKitGTK web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/csp.hpp"
#include "core/paths.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "platform/linux.webview.hpp"
#include "platform/window.hpp"

namespace tavrin::platform {
namespace {

// How close to the frameless window's border a press starts a resize instead of reaching
// the page.
constexpr int resize_border = 5;

// The signal handlers and the view's callbacks hold a raw `this`, so the object must stay in place
// for as long as the GTK window lives. It is built first, then given its view by attach_view(),
// then run. The GTK window can go before the object does, and `closed_` records that.
class gtk_main_window final : public main_window {
  public:
    gtk_main_window(const config::window_settings& settings, page_host host) : host_(std::move(host)) {
        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window_, std::string(settings.title).c_str());
        gtk_window_set_default_size(window_, settings.width, settings.height);
        // Zeroed, and GDK_HINT_MIN_SIZE below tells GTK to read the two minimum fields and no
        // others.
        GdkGeometry hints{};
        hints.min_width = settings.min_width;
        hints.min_height = settings.min_height;
        gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_set_decorated(window_, settings.decorations);
        gtk_window_set_resizable(window_, settings.resizable);
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
        // Reached from the window manager's close button and from close(). Without a
        // close_requested callback, or when it returns true, the result is FALSE and GTK goes on
        // to destroy the window.
        g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             const auto& ask = static_cast<gtk_main_window*>(self)->host_.close_requested;
                             // TRUE keeps the window open.
                             return ask && !ask() ? TRUE : FALSE;
                         }),
                         this);
        // Marks the window as gone, so that quit() and the destructor do not destroy it a second
        // time, then ends the loop that run() is blocked in.
        g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             static_cast<gtk_main_window*>(self)->closed_ = true;
                             // A window that never ran (its view failed) has no loop to end.
                             if (gtk_main_level() > 0) gtk_main_quit();
                         }),
                         this);
    }

    ~gtk_main_window() override {
        // This raises "destroy", whose handler writes to `closed_`; that works because members are
        // still alive in the destructor's body.
        if (!closed_) gtk_widget_destroy(GTK_WIDGET(window_));
    }

    // The engine gets place() to call once its widget exists, and the view gets close() for a page
    // that asks to close, so the host's close_requested is asked in that case too. A source
    // without an engine maker passes a null engine, which attach() answers with a failure.
    result<void> attach_view(const web_view_source& source) {
        auto engine = source.engine ? source.engine([this](WebKitWebView* view) { place(view); }) : nullptr;
        auto made = web_view::attach(host_, {std::move(engine)}, [this] { close(); });
        if (!made) return made.take_error();
        web_ = std::move(*made);
        return {};
    }

    void emit(std::uint64_t channel_id, const bridge::channel_message& message) override {
        // Without an attached view the message is dropped.
        if (web_) web_->emit(channel_id, message);
    }
    // Blocks until the "destroy" handler ends the loop.
    void run() override {
        gtk_widget_show_all(GTK_WIDGET(window_));
        gtk_main();
    }
    // Closes without asking: gtk_widget_destroy sends no "delete-event", so close_requested has no
    // say here, unlike in close().
    void quit() override {
        if (!closed_) gtk_widget_destroy(GTK_WIDGET(window_));
    }

    void bring_forward(const std::string& startup_token) override {
        // On a window already shown, the token's time stamp lets the window manager give
        // it the focus.
        if (!startup_token.empty()) gtk_window_set_startup_id(window_, startup_token.c_str());
        gtk_window_present(window_);
    }

    void print_page(std::function<void(result<void>)> done) override {
        // `done` is called on this path too, so whoever waits for the print gets an answer.
        if (!web_) return done(fail("the page cannot be printed: the web view is gone"));
        web_->print(std::move(done));
    }

    void minimize() override { gtk_window_iconify(window_); }
    void toggle_maximize() override {
        if (is_maximized())
            gtk_window_unmaximize(window_);
        else
            gtk_window_maximize(window_);
    }
    // Takes the same way as the window manager's close button, so the host can refuse. GTK sends
    // the event from the main loop, so the window is still there when this returns.
    void close() override { gtk_window_close(window_); }
    // The window manager needs the button, place and time of the press that began the drag, which
    // on_press recorded. Before any press there is nothing to drag from.
    void start_dragging() override {
        if (!last_press_) return;
        gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_->button), static_cast<gint>(last_press_->x_root),
                                   static_cast<gint>(last_press_->y_root), last_press_->time);
    }
    [[nodiscard]] bool is_maximized() const override { return gtk_window_is_maximized(window_); }
    [[nodiscard]] bool is_minimized() const override { return state() & GDK_WINDOW_STATE_ICONIFIED; }
    [[nodiscard]] bool is_focused() const override { return gtk_window_has_toplevel_focus(window_); }
    [[nodiscard]] bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
    [[nodiscard]] bool is_fullscreen() const override { return state() & GDK_WINDOW_STATE_FULLSCREEN; }
    [[nodiscard]] std::string title() const override { return gtk_window_get_title(window_); }
    // GTK measures in logical pixels and the result is in device pixels: 800 by 600 at scale 2
    // gives 1600 by 1200.
    [[nodiscard]] platform::size inner_size() const override {
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(window_), &a);
        return {a.width * scale, a.height * scale};
    }
    [[nodiscard]] platform::size outer_size() const override { return inner_size(); }
    [[nodiscard]] platform::position outer_position() const override {
        int x = 0, y = 0;
        gtk_window_get_position(window_, &x, &y);
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
        // Scaled as the sizes are, so positions and sizes share one unit.
        return {x * scale, y * scale};
    }
    [[nodiscard]] double scale_factor() const override { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }
    [[nodiscard]] std::string theme() const override {
        gboolean dark = FALSE;
        // Goes by GTK's preference for dark variants alone; the name of the theme is not looked
        // at.
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
        return dark ? "dark" : "light";
    }

  private:
    // The fields gtk_window_begin_move_drag asks for. The coordinates are relative to the screen's
    // root, not to the view.
    struct press {
        guint button;
        gdouble x_root, y_root;
        guint32 time;
    };

    // There is no GdkWindow until the widget is realized; until then the state is empty, and the
    // window counts as neither minimized nor full screen.
    [[nodiscard]] GdkWindowState state() const {
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        return w ? gdk_window_get_state(w) : GdkWindowState{};
    }

    // The web view fills the window; presses are watched before the page sees them, to
    // remember the press a drag starts from and to resize from the border.
    void place(WebKitWebView* view) {
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
        gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
        // Handlers connected here run before the widget's own, and TRUE from one ends the signal,
        // so a press on the border does not reach the page.
        g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), this);
        g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), this);
        gtk_widget_show_all(GTK_WIDGET(window_));
        // Lets the page take keys without a click first.
        gtk_widget_grab_focus(GTK_WIDGET(view));
    }

    // Corners are tested before sides, because a point in a corner also lies on two sides. In a
    // window 800 by 600, (3, 3) is north-west and (3, 300) is west; x = 795 is already on the
    // right border and 794 is not.
    std::optional<GdkWindowEdge> edge_at(double x, double y) const {
        // A maximized or full-screen window is not resized by its border, so those pixels belong
        // to the page.
        if (is_maximized() || is_fullscreen()) return std::nullopt;
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(window_), &a);
        const bool left = x < resize_border, right = x >= a.width - resize_border;
        const bool top = y < resize_border, bottom = y >= a.height - resize_border;
        if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
        if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
        if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
        if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
        if (top) return GDK_WINDOW_EDGE_NORTH;
        if (bottom) return GDK_WINDOW_EDGE_SOUTH;
        if (left) return GDK_WINDOW_EDGE_WEST;
        if (right) return GDK_WINDOW_EDGE_EAST;
        return std::nullopt;
    }

    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<gtk_main_window*>(data);
        // A double or triple click sends an extra event of its own type beside the plain presses;
        // only the plain ones are remembered.
        if (event->type != GDK_BUTTON_PRESS) return FALSE;
        // Recorded for each button and before the border check, because start_dragging() comes
        // later, when the event itself is gone.
        self->last_press_ = press{event->button, event->x_root, event->y_root, event->time};
        if (event->button == GDK_BUTTON_PRIMARY) {
            if (auto edge = self->edge_at(event->x, event->y)) {
                gtk_window_begin_resize_drag(self->window_, *edge, static_cast<gint>(event->button),
                                             static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                             event->time);
                return TRUE;
            }
        }
        return FALSE;
    }

    // Shows the resize cursor over the border. It returns FALSE on each path, so the page still
    // sees the movement.
    static gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
        auto* self = static_cast<gtk_main_window*>(data);
        const auto edge = self->edge_at(event->x, event->y);
        GdkWindow* w = gtk_widget_get_window(widget);
        if (!w) return FALSE;
        if (edge) {
            // Indexed by GdkWindowEdge, so the order must stay that of the enum: north-west,
            // north, north-east, west, east, south-west, south, south-east.
            static constexpr const char* names[] = {"nw-resize", "n-resize", "ne-resize", "w-resize",
                                                    "e-resize",  "sw-resize", "s-resize", "se-resize"};
            // GDK keeps its own reference to the cursor it is given, so this one can be released
            // at the end of the block.
            gobject_ptr<GdkCursor> cursor(gdk_cursor_new_from_name(gdk_window_get_display(w), names[*edge]));
            gdk_window_set_cursor(w, cursor.get());
            self->cursor_set_ = true;
        } else if (self->cursor_set_) {
            // Cleared once, on leaving the border. Without `cursor_set_`, each later movement
            // would reset the cursor the page has chosen.
            gdk_window_set_cursor(w, nullptr);
            self->cursor_set_ = false;
        }
        return FALSE;
    }

    page_host host_;
    // A toplevel belongs to GTK; this pointer holds no reference and must not be used for
    // destruction once `closed_` is set.
    GtkWindow* window_ = nullptr;
    // Null until attach_view() succeeds. Declared after `host_`, so it is destroyed before it.
    std::unique_ptr<web_view> web_;
    std::optional<press> last_press_;
    bool cursor_set_ = false;
    bool closed_ = false;
};

}  // namespace

// Returns false when no display can be opened, where gtk_init would end the program. GTK removes
// the options it knows from the arguments.
bool init_toolkit(int& argc, char**& argv) { return gtk_init_check(&argc, &argv); }

web_view_source installed_web_view() { return {webkit_gtk_engine}; }

// The window has to exist before the view, which is placed into it. If attaching fails, the early
// return destroys the object and its GTK window with it; no main loop is running for that window
// yet.
result<std::unique_ptr<main_window>> create_main_window(const config::window_settings& settings, page_host host,
                                                        web_view_source source) {
    auto window = std::make_unique<gtk_main_window>(settings, std::move(host));
    if (auto attached = window->attach_view(source); !attached) return attached.take_error();
    return std::unique_ptr<main_window>(std::move(window));
}

result<std::unique_ptr<main_window>> main_window::create(const config::window_settings& settings, page_host host) {
    auto window = create_main_window(settings, std::move(host), installed_web_view());
    // The dialog blocks until it is dismissed; the failure, with its reason, is then still
    // returned to the caller.
    if (!window) show_missing_runtime_dialog();
    return window;
}

void show_missing_runtime_dialog() {
    // The texts go in through "%s", so a percent sign in them would not be read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s",
        "Could not find the WebKitGTK runtime.");
    gtk_window_set_title(GTK_WINDOW(dialog), "Error");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        "Make sure it is installed (Debian: the package libwebkit2gtk-4.1-0), or download it from "
        "https://webkitgtk.org/.\nYou may have it installed on another user account, but it is not "
        "available for this one.");
    // Runs a loop of its own, so the dialog works before gtk_main has started. It does not destroy
    // the dialog, hence the next line.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace tavrin::platform
