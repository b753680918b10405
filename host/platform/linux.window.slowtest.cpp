// Needs a display: scripts/with-session provides one. The window on a stand-in engine, as
// windows.window.test.cpp runs its twin on a stand-in runtime.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "core/ui_thread.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "platform/linux.webview.hpp"

namespace tavrin::platform {
namespace {

page_host quiet_host() {
    page_host host;
    host.serve = [](std::string_view) -> result<bundle::response> { return fail("none"); };
    host.on_message = [](std::string_view, bridge::attached_bytes, const bridge::caller&, bridge::page_answer,
                         bridge::channel_sender) {};
    return host;
}

// Places a bare view (it loads nothing) or fails to start; keeps the events to raise.
struct stand_in final : webkit_engine {
    struct state {
        result<void> starts;
        webkit_events* events = nullptr;
        WebKitWebView* placed = nullptr;
    };
    std::shared_ptr<state> s;
    std::function<void(WebKitWebView*)> place;
    stand_in(std::shared_ptr<state> shared, std::function<void(WebKitWebView*)> placing)
        : s(std::move(shared)), place(std::move(placing)) {}

    result<void> start(webkit_events& events, const std::vector<std::string>&, const std::string&) override {
        s->events = &events;
        if (!s->starts) return s->starts;
        s->placed = WEBKIT_WEB_VIEW(webkit_web_view_new());
        place(s->placed);
        return {};
    }
    [[nodiscard]] bool has_view() const override { return s->placed != nullptr; }
    [[nodiscard]] std::optional<std::string> uri() const override { return std::nullopt; }
    void call_in_page(std::string_view, GVariant* arguments) override { const gvariant_ptr taken(g_variant_ref_sink(arguments)); }
    void print(std::function<void(result<void>)> done) override { done({}); }
};

// Runs `work` once the event loop runs (run_on_ui would run it at once, outside the loop).
void once_running(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

web_view_source stand_in_source(const std::shared_ptr<stand_in::state>& state) {
    return {[state](std::function<void(WebKitWebView*)> place) -> std::unique_ptr<webkit_engine> {
        return std::make_unique<stand_in>(state, std::move(place));
    }};
}

class LinuxMainWindow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

// The window fails with the engine's reason, and shows no dialog: main_window::create does.
TEST_F(LinuxMainWindow, FailsWithTheEnginesReasonWithoutADialog) {
    auto state = std::make_shared<stand_in::state>();
    state->starts = fail("the web view could not be created");
    const auto refused = create_main_window(config::main_window, quiet_host(), stand_in_source(state));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "the web view could not be created");

    const auto without = create_main_window(config::main_window, quiet_host(), web_view_source{});
    ASSERT_FALSE(without);
    EXPECT_EQ(without.message(), "the web view could not be created");
}

// The view fills the window. The host may keep the window open when the page asks to close
// it, then close it itself; quitting does not ask.
TEST_F(LinuxMainWindow, HoldsTheViewAndStaysOpenWhileTheHostSaysNotYetAndQuitsWithoutAsking) {
    auto state = std::make_shared<stand_in::state>();
    int asked = 0;
    main_window* shown = nullptr;
    page_host host = quiet_host();
    host.close_requested = [&] {
        if (++asked > 1) return true;
        run_on_ui([&] { shown->close(); });
        return false;
    };
    auto made = create_main_window(config::main_window, std::move(host), stand_in_source(state));
    ASSERT_TRUE(made) << made.message();
    shown = made->get();
    ASSERT_NE(state->placed, nullptr);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(state->placed));
    ASSERT_TRUE(GTK_IS_WINDOW(window));
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window)), GTK_WIDGET(state->placed));
    EXPECT_EQ(shown->title(), "TAVRIN");

    // The page's own close, as WebKit's "close" signal hands it on.
    once_running([&] { state->events->on_close(); });
    shown->run();
    EXPECT_EQ(asked, 2);

    auto quitting_state = std::make_shared<stand_in::state>();
    int asked_again = 0;
    page_host refusing = quiet_host();
    refusing.close_requested = [&] { return ++asked_again, false; };
    auto quitting = create_main_window(config::main_window, std::move(refusing), stand_in_source(quitting_state));
    ASSERT_TRUE(quitting) << quitting.message();
    once_running([&] { (*quitting)->quit(); });
    (*quitting)->run();
    EXPECT_EQ(asked_again, 0);
}

}  // namespace
}  // namespace tavrin::platform
