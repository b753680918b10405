#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <map>
#include <memory>

#include "http/io_loop.hpp"

namespace tavrin::http {
namespace {

// The engine as sources of a GLib main context: one per socket libcurl watches, one for
// its timer, one for posted tasks. Everything runs on the thread that iterates the context.
class context_loop final : public io_loop {
  public:
    explicit context_loop(GMainContext* context) : context_(g_main_context_ref(context)) {}

    result<void> begin() {
        if (auto ok = open(); !ok) return ok;
        curl_multi_setopt(multi(), CURLMOPT_SOCKETFUNCTION, &context_loop::on_socket_change);
        curl_multi_setopt(multi(), CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi(), CURLMOPT_TIMERFUNCTION, &context_loop::on_timer_change);
        curl_multi_setopt(multi(), CURLMOPT_TIMERDATA, this);
        return {};
    }

    ~context_loop() override {
        context_loop::stop();
        g_main_context_unref(context_);
    }

    void stop() override {
        if (!multi() || *stopped_) return;
        // Taken down on the context's own thread, so that no source runs meanwhile.
        run_and_wait([this] { take_down(); });
    }

    bool run_here(const task& t) override {
        if (g_main_context_is_owner(context_)) {
            t();
            return true;
        }
        // Nobody iterates the context (its loop has ended, or not begun): this thread may.
        if (!g_main_context_acquire(context_)) return false;
        while (run_tasks()) {
        }
        t();
        g_main_context_release(context_);
        return true;
    }

  private:
    void take_down() {
        if (*stopped_) return;
        // Tasks already posted still run: someone may be waiting for one.
        while (run_tasks()) {
        }
        for (auto& t : close_queue()) t();
        curl_multi_setopt(multi(), CURLMOPT_SOCKETFUNCTION, nullptr);
        curl_multi_setopt(multi(), CURLMOPT_TIMERFUNCTION, nullptr);
        for (auto& [fd, source] : sockets_) drop(source);
        sockets_.clear();
        drop(timer_);
        const std::lock_guard guard(wake_lock_);
        drop(idle_);
        *stopped_ = true;
    }

    static void drop(GSource*& source) {
        if (!source) return;
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }

    void wake() override {
        const std::lock_guard guard(wake_lock_);
        if (idle_ || *stopped_) return;
        idle_ = g_idle_source_new();
        g_source_set_priority(idle_, G_PRIORITY_DEFAULT);
        g_source_set_callback(idle_, &context_loop::on_idle, this, nullptr);
        g_source_attach(idle_, context_);
    }

    [[nodiscard]] bool on_engine_thread() const override {
        return !*stopped_ && g_main_context_is_owner(context_);
    }

    static gboolean on_idle(gpointer self) {
        auto* loop = static_cast<context_loop*>(self);
        {
            const std::lock_guard guard(loop->wake_lock_);
            g_source_unref(loop->idle_);
            loop->idle_ = nullptr;
        }
        const auto stopped = loop->stopped_;
        loop->run_tasks();
        // A task took the engine down: its owner may already have freed it.
        if (!*stopped) loop->settle();
        return G_SOURCE_REMOVE;
    }

    void act(curl_socket_t fd, int events) {
        acting_ = true;
        int running = 0;
        curl_multi_socket_action(multi(), fd, events, &running);
        finish_transfers();
        acting_ = false;
    }

    // A transfer just added asks libcurl's timer for "now" (curl_multi_add_handle may not
    // itself act): acted on at once, its request goes out without waiting for the next turn
    // of the loop. Never from within an action, whose transfers may be half-way.
    void settle() override {
        if (acting_ || !timer_ || !timer_now_) return;
        drop(timer_);
        act(CURL_SOCKET_TIMEOUT, 0);
    }

    static int on_socket_change(CURL*, curl_socket_t fd, int what, void* self, void*) {
        auto* loop = static_cast<context_loop*>(self);
        if (const auto it = loop->sockets_.find(fd); it != loop->sockets_.end()) {
            drop(it->second);
            loop->sockets_.erase(it);
        }
        if (what == CURL_POLL_REMOVE) return 0;
        int condition = G_IO_ERR | G_IO_HUP;
        if (what & CURL_POLL_IN) condition |= G_IO_IN;
        if (what & CURL_POLL_OUT) condition |= G_IO_OUT;
        GSource* source = g_unix_fd_source_new(fd, static_cast<GIOCondition>(condition));
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        // A unix fd source calls a GUnixFDSourceFunc through the generic slot.
        g_source_set_callback(source, G_SOURCE_FUNC(&context_loop::on_fd), loop, nullptr);
        g_source_attach(source, loop->context_);
        loop->sockets_.emplace(fd, source);
        return 0;
    }

    static gboolean on_fd(gint fd, GIOCondition seen, gpointer self) {
        int events = 0;
        if (seen & G_IO_IN) events |= CURL_CSELECT_IN;
        if (seen & G_IO_OUT) events |= CURL_CSELECT_OUT;
        if (seen & (G_IO_ERR | G_IO_HUP)) events |= CURL_CSELECT_ERR;
        static_cast<context_loop*>(self)->act(fd, events);
        return G_SOURCE_CONTINUE;
    }

    static int on_timer_change(CURLM*, long timeout_ms, void* self) {
        auto* loop = static_cast<context_loop*>(self);
        drop(loop->timer_);
        if (timeout_ms < 0) return 0;
        loop->timer_now_ = timeout_ms == 0;
        loop->timer_ = g_timeout_source_new(static_cast<guint>(timeout_ms));
        g_source_set_priority(loop->timer_, G_PRIORITY_DEFAULT);
        g_source_set_callback(loop->timer_, &context_loop::on_timer, loop, nullptr);
        g_source_attach(loop->timer_, loop->context_);
        return 0;
    }

    static gboolean on_timer(gpointer self) {
        auto* loop = static_cast<context_loop*>(self);
        // Dropped first: libcurl may set the next timer from within the action.
        drop(loop->timer_);
        loop->act(CURL_SOCKET_TIMEOUT, 0);
        return G_SOURCE_REMOVE;
    }

    GMainContext* context_;
    std::map<curl_socket_t, GSource*> sockets_;
    GSource* timer_ = nullptr;
    bool timer_now_ = false;  // timer_ is due at once
    bool acting_ = false;     // within act()
    std::mutex wake_lock_;
    GSource* idle_ = nullptr;  // posted tasks waiting to run
    // Shared with a callback under way: a task it runs may take the engine down, after which
    // the engine may be gone before the callback returns.
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

result<std::unique_ptr<io_loop>> io_loop::start_on_context(void* context) {
    auto loop = std::make_unique<context_loop>(static_cast<GMainContext*>(context));
    if (auto ok = loop->begin(); !ok) return ok.take_error();
    return std::unique_ptr<io_loop>(std::move(loop));
}

result<std::unique_ptr<io_loop>> io_loop::start_on_ui() { return start_on_context(g_main_context_default()); }

}  // namespace tavrin::http
