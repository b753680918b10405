#pragma once
// The bridge over posted web messages, for web views without a web process module of ours
// (WebView2, and the Chromium lane of the tests, which runs this same code): the page's
// prelude posts envelopes (bridge/page_envelope.hpp), the backend hands each one here with
// the sender the runtime names, and answers and channel messages go back as lines through
// the backend's port. Nothing the page says about itself is believed: the caller is the
// runtime's sender, which must be the top frame of a document on the app origin.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel_message.hpp"
#include "bridge/page_envelope.hpp"
#include "platform/window.hpp"

namespace tavrin::platform {

// Byte answers from this size on go in a shared buffer where the port has one, rather than
// as Base64 text.
inline constexpr std::size_t shared_answer_from = bridge::wire::large_bytes_from;

// How the exchange reaches the page: the backend's side of the view. UI thread.
struct page_port {
    // The address the view shows now, or nothing when the runtime cannot tell.
    std::function<std::optional<std::string>()> source;
    // Posts one text message to the view's current document.
    std::function<void(const std::string& line)> post;
    // Posts a byte answer in a shared buffer of its own, with `about` ({"doc", "seq",
    // "length"}) beside it; false when it could not go that way. May be empty.
    std::function<bool(const std::string& about, const std::vector<std::uint8_t>& bytes)> post_shared;
};

// Who sent a message, as the runtime says.
struct message_source {
    std::string uri;
    bool top_frame = true;
};

// The scripts every document gets, in order: the chrome.webview prelude for `app_origin`,
// the bridge, then the host's own.
std::vector<std::string> document_scripts(const page_host& host, std::string_view app_origin);

class message_exchange {
  public:
    message_exchange(std::string app_origin, page_port port, const page_host& host);
    ~message_exchange();

    // A new document in the view (before its scripts run): what the previous one left in the
    // host goes, and its calls are no longer answered.
    void new_document();
    // The document went without a new one (its render process ended): its calls are no
    // longer answered.
    void document_gone();
    // One message posted by the page. A drop envelope is handed back: the backend takes the
    // files from its own runtime objects. Everything else is answered or dropped here.
    std::optional<bridge::page_drop> receive(const message_source& from, std::string_view text);
    // A channel message to the current document, with the token of its first call.
    void emit(std::uint64_t channel_id, const bridge::channel_message& message);

    message_exchange(const message_exchange&) = delete;
    message_exchange& operator=(const message_exchange&) = delete;

  private:
    // What answers arriving later need: the port while the view is bound, the document it
    // shows (counted up at each new one), and the token of that document's prelude.
    struct page_link {
        std::string app_origin;
        page_port port;
        std::uint64_t document = 0;
        std::string token;
        // Posted only while the document is the one that called and the view is on the app origin.
        void post(std::uint64_t from_document, const std::string& line) const;
        // False when it could not go in a shared buffer; true also when nobody is there to answer.
        bool post_shared(std::uint64_t from_document, const std::string& doc, std::uint64_t seq,
                         const std::vector<std::uint8_t>& bytes) const;
        [[nodiscard]] bool current(std::uint64_t from_document) const;
    };

    const page_host& host_;
    std::shared_ptr<page_link> page_;
};

}  // namespace tavrin::platform
