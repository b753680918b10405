/*
 * Takes each text the page posts, checks its sender, and either hands the call to the host or
 * answers with a refusal line. Replies arrive later through callbacks that hold a weak pointer to
 * the shared link and the number of the document that called. Posting goes through current(),
 * which compares that number and the view's origin at that moment. The first envelope accepted
 * from a document also supplies the token that emit() writes into its lines.
 */
#include "platform/message_exchange.hpp"

#include <nlohmann/json.hpp>
#include <variant>

#include "bridge/page_prelude.hpp"
#include "bridge/page_script.hpp"
#include "config/app_config.hpp"
#include "config/csp.hpp"
#include "core/base64.hpp"
#include "core/ui_thread.hpp"

namespace tavrin::platform {

std::vector<std::string> document_scripts(const page_host& host, std::string_view app_origin) {
    std::vector<std::string> scripts{bridge::page_prelude(app_origin), std::string(bridge::page_script())};
    scripts.insert(scripts.end(), host.page_scripts.begin(), host.page_scripts.end());
    return scripts;
}

// Keeps a reference to the host, not a copy, so the host must outlive the exchange.
message_exchange::message_exchange(std::string app_origin, page_port port, const page_host& host)
    : host_(host), page_(std::make_shared<page_link>(page_link{std::move(app_origin), std::move(port)})) {}

// A callback may still own the link for a moment; with the port emptied, current() fails and
// nothing is posted.
message_exchange::~message_exchange() { page_->port = {}; }

bool message_exchange::page_link::current(std::uint64_t from_document) const {
    if (!port.source || document != from_document) return false;
    // Asked again for each post, since the view can leave the origin without the document number
    // changing.
    const auto uri = port.source();
    return uri && config::origin_of(*uri) == app_origin;
}

void message_exchange::page_link::post(std::uint64_t from_document, const std::string& line) const {
    if (current(from_document) && port.post) port.post(line);
}

bool message_exchange::page_link::post_shared(std::uint64_t from_document, const std::string& doc, std::uint64_t seq,
                                              const std::vector<std::uint8_t>& bytes) const {
    if (!current(from_document)) return true;  // nobody to answer: nothing else to try either
    if (!port.post_shared) return false;
    // The json object sorts its keys, so the text reads doc, length, seq.
    return port.post_shared(nlohmann::json{{"doc", doc}, {"seq", seq}, {"length", bytes.size()}}.dump(), bytes);
}

void message_exchange::new_document() {
    // The number moves on before the host is told, so old calls it answers from on_new_document
    // are already refused.
    document_gone();
    if (host_.on_new_document) host_.on_new_document();
}

void message_exchange::document_gone() {
    ++page_->document;
    page_->token.clear();
}

void message_exchange::emit(std::uint64_t channel_id, const bridge::channel_message& message) {
    if (page_->token.empty()) return;
    page_->post(page_->document, bridge::channel_line(page_->token, channel_id, message.text()));
}

std::optional<bridge::page_drop> message_exchange::receive(const message_source& from, std::string_view text) {
    // Frames have messages of their own, which never reach the bridge.
    if (!from.top_frame || config::origin_of(from.uri) != page_->app_origin) return std::nullopt;

    const std::uint64_t document = page_->document;
    auto parsed = bridge::parse_page_envelope(text);
    if (auto* refusal = std::get_if<bridge::envelope_refusal>(&parsed)) {
        // Text without a readable doc and seq gets no answer, as no call could be named in the
        // line.
        if (refusal->doc && refusal->seq)
            page_->post(document, bridge::answer_line(*refusal->doc, *refusal->seq, bridge::answer_kind::failure, refusal->reason));
        return std::nullopt;
    }
    if (auto* drop = std::get_if<bridge::page_drop>(&parsed)) return *drop;
    auto& envelope = std::get<bridge::page_envelope>(parsed);
    // The first call of a document names its token; channel messages without a call go there.
    if (page_->token.empty()) page_->token = envelope.doc;
    if (!host_.on_message) return std::nullopt;

    const bridge::caller caller{std::string(config::main_window.label), from.uri, config::origin_of(from.uri)};
    // Answers post on the thread that gives them, and the port belongs to the UI thread, so the
    // host must answer there.
    auto answer = [page = std::weak_ptr<page_link>(page_), document, doc = envelope.doc,
                   seq = envelope.seq](result<bridge::page_reply> reply) {
        const auto link = page.lock();
        if (!link) return;
        if (!reply) return link->post(document, bridge::answer_line(doc, seq, bridge::answer_kind::failure, reply.message()));
        if (reply->kind == bridge::page_reply::form::json) {
            const std::string json(reply->body.begin(), reply->body.end());
            return link->post(document, bridge::answer_line(doc, seq, bridge::answer_kind::json, json));
        }
        // At 65536 bytes the shared buffer is tried first; when the port refuses, the same body
        // still goes out as Base64.
        if (reply->body.size() >= shared_answer_from && link->post_shared(document, doc, seq, reply->body)) return;
        link->post(document, bridge::answer_line(doc, seq, bridge::answer_kind::bytes, base64::encode(reply->body)));
    };
    auto emit = [page = std::weak_ptr<page_link>(page_), document, doc = envelope.doc](std::uint64_t channel,
                                                                                        bridge::channel_message message) {
        // Locks the link only when the work runs, so a message overtaken by the exchange's end is
        // dropped.
        run_on_ui([page, document, doc, channel, message = std::move(message)] {
            if (const auto link = page.lock()) link->post(document, bridge::channel_line(doc, channel, message.text()));
        });
    };
    host_.on_message(envelope.call, std::move(envelope.attached), caller, std::move(answer), std::move(emit));
    return std::nullopt;
}

}  // namespace tavrin::platform
