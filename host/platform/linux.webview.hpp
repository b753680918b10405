#pragma once
// The web view of the main window: its context and profile, the app origin, the bridge
// messages and the rules that keep the view on the app origin.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/linux.gobject_ptr.hpp"
#include "platform/linux.page_module.hpp"
#include "platform/linux.shared_bytes.hpp"
#include "platform/window.hpp"

namespace tavrin::platform {

class web_view {
  public:
    // `place` puts the view into the window once it exists: at once, or, in a build driven
    // by WebDriver, when the automation session asks for it.
    static result<std::unique_ptr<web_view>> create(page_host& host, std::function<void(WebKitWebView*)> place);
    ~web_view();

    void emit(std::uint64_t channel_id, const bridge::channel_message& message);
    // Prints the page through the print dialog over `parent`; `done` hears the end.
    void print(GtkWindow* parent, std::function<void(result<void>)> done);

    web_view(const web_view&) = delete;
    web_view& operator=(const web_view&) = delete;

  private:
    web_view(page_host& host, std::function<void(WebKitWebView*)> place, page_module module);
    WebKitWebView* make_view(bool controlled_by_automation);
    void allow_automation();

    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);

    page_host& host_;
    std::function<void(WebKitWebView*)> place_;
    page_module module_;  // before the context: its folder stays while web processes may start
    gobject_ptr<WebKitWebsiteDataManager> data_;
    gobject_ptr<WebKitWebContext> context_;
    gobject_ptr<WebKitUserContentManager> content_;
    WebKitWebView* view_ = nullptr;  // owned by the window once placed

    // What answers and messages arriving later need: the view while it exists, and which
    // document the page shows (counted up at each committed load).
    struct page_link {
        WebKitWebView* view = nullptr;
        std::uint64_t document = 0;
    };
    std::shared_ptr<page_link> page_ = std::make_shared<page_link>();
    // Large byte answers on their way to the web process.
    std::shared_ptr<shared_bytes> shared_ = std::make_shared<shared_bytes>();

    static void deliver(const page_link& page, std::uint64_t channel_id, const bridge::channel_message& message);
};

}  // namespace tavrin::platform
