// The web view's rules on WebKitGTK: the bridge's messages and answers, the document they
// belong to, the navigation rules, drops and the window's end. WebKit itself is behind
// `webkit_engine` (linux.webkit_engine.cpp).

#include "platform/linux.webview.hpp"

#include <gio/gunixfdlist.h>

#include "bridge/page_script.hpp"
#include "config/csp.hpp"
#include "core/ui_thread.hpp"
#include "platform/linux.attached_files.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "platform/linux.shared_bytes.hpp"
#include "platform/navigation.hpp"
#include "webext/page_protocol.hpp"

namespace tavrin::platform {
namespace {

using namespace page_protocol;

// A variant of `type` over the first `size` bytes of the buffer's own memory, without a
// copy or a check: the callers pass bytes, or JSON text written with replacement of bad
// sequences (valid UTF-8), NUL included. Floating.
template <class Buffer>
GVariant* variant_over(Buffer buffer, const GVariantType* type, std::size_t size) {
    auto* owned = new Buffer(std::move(buffer));
    const gbytes_ptr bytes(
        g_bytes_new_with_free_func(owned->data(), size, [](gpointer b) { delete static_cast<Buffer*>(b); }, owned));
    return g_variant_new_from_bytes(type, bytes.get(), TRUE);
}

GVariant* byte_variant(std::vector<std::uint8_t> body) {
    const auto size = body.size();
    return variant_over(std::move(body), G_VARIANT_TYPE_BYTESTRING, size);
}

GVariant* text_variant(std::string text) {
    const auto size = text.size() + 1;  // with the NUL std::string keeps after its text
    return variant_over(std::move(text), G_VARIANT_TYPE_STRING, size);
}

void send_answer(const user_message_reply& reply, answer_kind kind, std::vector<std::uint8_t> payload) {
    GVariant* parameters = g_variant_new("(uuu@ay)", static_cast<guint>(kind), 0u, 0u, byte_variant(std::move(payload)));
    reply(webkit_user_message_new(answer_message, parameters));
}

// A link followed with the middle button or with Ctrl, Shift or Meta held is a browser's
// "new tab": nothing here (the page refuses those clicks first).
bool browser_click(const navigation_request& request) {
    constexpr unsigned held = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_META_MASK | GDK_SUPER_MASK;
    return request.link_clicked && (request.mouse_button > GDK_BUTTON_PRIMARY || (request.modifiers & held) != 0);
}

}  // namespace

struct web_view::binding final : webkit_events {
    binding(page_host& host, std::unique_ptr<webkit_engine> engine, std::function<void()> close_window)
        : host_(host), engine_(std::move(engine)), close_window_(std::move(close_window)) {
        page_->engine = engine_.get();
    }
    ~binding() override { page_->engine = nullptr; }
    binding(const binding&) = delete;
    binding& operator=(const binding&) = delete;

    result<bundle_answer> on_request(std::string_view path) override {
        auto served = host_.serve(path);
        if (!served) return served.take_error();
        return served_answer(std::move(*served));
    }

    bool on_message(WebKitUserMessage* message, user_message_reply reply) override {
        const char* name = webkit_user_message_get_name(message);
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (g_strcmp0(name, released_message) == 0 && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT32)) {
            shared_->release(g_variant_get_uint32(parameters));
            return true;
        }
        if (g_strcmp0(name, call_message) != 0 || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
            return false;
        gsize length = 0;
        const char* text = g_variant_get_string(parameters, &length);
        // The caller is the page the view shows, never what the message says.
        const auto uri = engine_->uri();
        const bridge::caller from{std::string(config::main_window.label), uri.value_or(""),
                                  uri ? config::origin_of(*uri) : ""};

        auto answer = [reply = std::move(reply), shared = std::weak_ptr<shared_bytes>(shared_)](result<bridge::page_reply> r) {
            if (!r) {
                const std::string failure = r.message();
                return send_answer(reply, failure_answer, {failure.begin(), failure.end()});
            }
            if (r->kind == bridge::page_reply::form::json) return send_answer(reply, json_answer, std::move(r->body));
            const auto pool = shared.lock();
            const auto placed = pool ? pool->place(r->body) : std::nullopt;
            if (!placed) return send_answer(reply, inline_bytes, std::move(r->body));
            const gobject_ptr<GUnixFDList> fds(g_unix_fd_list_new_from_array(&placed->fd, 1));  // takes the descriptor
            GVariant* answer_parameters = g_variant_new("(uuu@ay)", shared_bytes_answer, placed->region,
                                                        static_cast<guint>(placed->length), byte_variant({}));
            reply(webkit_user_message_new_with_fd_list(answer_message, answer_parameters, fds.get()));
        };
        // Channel messages go to the document that made the call, never to a later one.
        auto emit = [page = std::weak_ptr<page_link>(page_), document = page_->document](std::uint64_t channel,
                                                                                           bridge::channel_message m) {
            run_on_ui([page, document, channel, m = std::move(m)] {
                const auto link = page.lock();
                if (link && link->document == document) deliver(*link, channel, m);
            });
        };
        auto attached = read_attached_files(webkit_user_message_get_fd_list(message));
        if (!attached) {
            answer(attached.take_error());
            return true;
        }
        host_.on_message(std::string_view(text, length), std::move(*attached), from, std::move(answer), std::move(emit));
        return true;
    }

    // The view and its frames stay on the app origin: nothing else may reach the bridge.
    bool allows(const navigation_request& request) override {
        return request.uri && !browser_click(request) && navigation_allowed(*request.uri);
    }

    // Never a second view with a bridge: http(s) goes to the browser, within the open scope.
    void on_new_window(const std::optional<std::string>& uri) override {
        if (uri && opens_in_browser(*uri) && host_.open_external) host_.open_external(*uri);
    }

    // Calls of the document that went away are not answered into the next one, and what it
    // left in the host goes.
    void on_committed() override {
        ++page_->document;
        if (host_.on_new_document) host_.on_new_document();
    }

    void on_process_gone() override { shared_->release_all(); }

    void on_close() override {
        if (close_window_) close_window_();
    }

    // Only file URIs are the host's; a drop without any stays WebKit's (and the page's).
    bool on_drop(const std::vector<std::string>& uris, int x, int y) override {
        std::vector<std::string> paths;
        for (const auto& uri : uris)
            if (const gchar_ptr path{g_filename_from_uri(uri.c_str(), nullptr, nullptr)}) paths.emplace_back(path.get());
        if (paths.empty()) return false;
        if (host_.on_file_drop) host_.on_file_drop(paths, x, y);
        return true;
    }

    // What answers and messages arriving later need: the engine while the view is bound,
    // and which document the page shows (counted up at each committed load).
    struct page_link {
        webkit_engine* engine = nullptr;
        std::uint64_t document = 0;
    };

    static void deliver(const page_link& page, std::uint64_t channel_id, const bridge::channel_message& message) {
        if (!page.engine || !page.engine->has_view()) return;
        // Numbers and texts only: booleans do not cross.
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "channel", "d", static_cast<double>(channel_id));
        g_variant_dict_insert_value(&arguments, "text", text_variant(message.text()));
        page.engine->call_in_page(bridge::delivery_function(), g_variant_dict_end(&arguments));
    }

    page_host& host_;
    std::unique_ptr<webkit_engine> engine_;
    std::function<void()> close_window_;
    std::shared_ptr<page_link> page_ = std::make_shared<page_link>();
    // Large byte answers on their way to the web process.
    std::shared_ptr<shared_bytes> shared_ = std::make_shared<shared_bytes>();
};

result<std::unique_ptr<web_view>> web_view::attach(page_host& host, web_view_environment environment,
                                                   std::function<void()> close_window) {
    if (!environment.engine) return fail("the web view could not be created");
    auto bound = std::make_unique<binding>(host, std::move(environment.engine), std::move(close_window));
    std::vector<std::string> scripts{std::string(bridge::page_script())};
    scripts.insert(scripts.end(), host.page_scripts.begin(), host.page_scripts.end());
    if (auto started = bound->engine_->start(*bound, scripts, std::string(config::start_url)); !started)
        return started.take_error();
    return std::unique_ptr<web_view>(new web_view(std::move(bound)));
}

web_view::web_view(std::unique_ptr<binding> bound) : bound_(std::move(bound)) {}

web_view::~web_view() = default;

void web_view::emit(std::uint64_t channel_id, const bridge::channel_message& message) {
    binding::deliver(*bound_->page_, channel_id, message);
}

void web_view::print(std::function<void(result<void>)> done) {
    if (!bound_->engine_->has_view()) return done(fail("the page is not shown"));
    bound_->engine_->print(std::move(done));
}

}  // namespace tavrin::platform
