/*
 * Carries one request from prepared through sending and responding to closed, and hands its head
 * and body to the page's answers. libcurl's callbacks feed on_header and on_body; bytes wait in
 * pending_ until read() or the head's own answer takes them, and libcurl is paused when too many
 * wait. finish() takes the result of each hop and either starts the next one or marks the body as
 * ended. A request answered from memory skips libcurl and uses the same delivery path. Table
 * entries are dropped before the page is answered, so a callback may start a new request at once.
 */
#include "http/transfer.hpp"

#include <algorithm>
#include <cstdio>

#include "bridge/args.hpp"
#include "http/easy_setup.hpp"
#include "http/head_with_piece.hpp"
#include "http/redirect.hpp"

namespace tavrin::http {
namespace {

constexpr const char* canceled_text = "Request canceled";

// The page makes no body stream for these (and reads none), so their handles are
// released as soon as the transfer ends.
bool has_no_body(long status) {
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

// Headers go out as an array of name and value pairs, so repeated names such as set-cookie keep
// their order and are not merged.
bridge::json head_json(const response_head& head, const std::string& url, std::uint64_t rid) {
    auto headers = bridge::json::array();
    for (const auto& [name, value] : head.headers) headers.push_back({name, value});
    return {{"status", head.status}, {"statusText", head.status_text}, {"url", url},
            {"headers", std::move(headers)}, {"rid", rid}};
}

}  // namespace

void body_counters::add(std::size_t n) {
    const std::size_t now = buffered += n;
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends as soon as another thread has stored a peak
    // at least as high. With a peak of 50 and now at 80, it stores 80 unless someone else got
    // there first.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

transfer::transfer(std::uint64_t request_id, prepared_request request, body_budget::reservation held, owner& table,
                   const transfer_settings& settings)
    : request_id_(request_id), request_(std::move(request)), held_(std::move(held)), table_(table), settings_(settings) {
    // An answer from memory is complete from the start: its bytes are already pending and
    // finished_ is set, so no libcurl handle is ever made for it.
    if (auto* memory = std::get_if<memory_request>(&request_)) {
        final_head_ = {200, "OK", {{"content-type", memory->content.mime}}};
        pending_ = std::move(memory->content.bytes);
        settings_.counters->add(pending_.size());
        finished_ = true;
    }
}

transfer::~transfer() {
    detach();
    // Bytes nobody read still count as buffered; they are taken off here so that the shared
    // counter does not drift.
    settings_.counters->remove(pending_.size() - pending_start_);
}

void transfer::send(bridge::responder answer, upload_progress progress, head_form form) {
    // Forgetting the table entry may drop the last other reference, so this one keeps the object
    // alive to the end of the method. The same holds wherever self is taken.
    const auto self = shared_from_this();
    // cancel() came before send(): the entry was kept just so that this call could be told of it,
    // and goes now.
    if (phase_ == phase::canceled) {
        phase_ = phase::closed;
        table_.forget(request_id_);
        answer(fail(canceled_text));
        return;
    }
    if (phase_ != phase::prepared) {
        answer(fail("request " + std::to_string(request_id_) + " was already sent"));
        return;
    }
    send_answer_ = std::move(answer);
    progress_ = std::move(progress);
    form_ = form;
    if (std::holds_alternative<memory_request>(request_)) {
        deliver_head();
        return;
    }
    // Failures before anything is sent end here, with the entry released before the answer.
    // send_answer_ is emptied as it is called, so it cannot be answered twice.
    if (auto started = start(); !started) {
        phase_ = phase::closed;
        table_.forget(request_id_);
        std::exchange(send_answer_, nullptr)(started.take_error());
    }
}

// Used for the first hop and again by follow() for each later one, with a fresh handle every time.
result<void> transfer::start() {
    easy_.reset(curl_easy_init());
    if (!easy_) return fail("libcurl cannot create a transfer");
    CURL* h = easy_.get();
    auto headers = configure_request(h, std::get<network_request>(request_), settings_);
    if (!headers) return headers.take_error();
    header_list_ = std::move(*headers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &transfer::header_callback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &transfer::write_callback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (progress_) {
        // Each hop counts its upload from zero again; an old, higher value would make the unsigned
        // subtraction in on_upload wrap.
        reported_sent_ = 0;
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transfer::progress_callback);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    if (const CURLMcode rc = settings_.engine->attach(h, *this); rc != CURLM_OK)
        return fail(curl_multi_strerror(rc));
    // Set only after a successful attach, so that detach() never removes a handle the engine did
    // not take.
    attached_ = true;
    phase_ = phase::sending;
    return {};
}

void transfer::cancel() {
    const auto self = shared_from_this();
    if (phase_ == phase::prepared) {
        // Only the handle stays, until fetch_send asks for it; the bodies go now.
        phase_ = phase::canceled;
        request_ = network_request{};
        held_.release();
        settings_.counters->remove(pending_.size() - pending_start_);
        pending_ = {};
        pending_start_ = 0;
    } else if (phase_ == phase::sending) {
        // The handle has to leave the multi handle before it is freed by the reset below.
        detach();
        easy_.reset();
        phase_ = phase::closed;
        table_.forget(request_id_);
        std::exchange(send_answer_, nullptr)(fail(canceled_text));
    }
}

void transfer::cancel_any() {
    const auto self = shared_from_this();
    if (phase_ == phase::prepared || phase_ == phase::sending) return cancel();
    // The phase is already responding here, but the page has not had its head yet, so the answer
    // to send() is still owed and is failed before the body is canceled.
    if (head_waiting_) {
        head_waiting_.reset();
        std::exchange(send_answer_, nullptr)(fail(canceled_text));
    }
    if (phase_ == phase::responding) cancel_body();
}

void transfer::read(bridge::responder answer) {
    readers_.push_back(std::move(answer));
    serve_readers();
}

void transfer::cancel_body() {
    const auto self = shared_from_this();
    detach();
    easy_.reset();
    // The queue is emptied before any reader is called, so a reader that comes back into this
    // object does not find itself still queued.
    for (auto& reader : std::exchange(readers_, {})) reader(fail(canceled_text));
    close_response();
}

void transfer::finish(CURLcode code) {
    const auto self = shared_from_this();
    detach();
    // A redirect answer has ended, body included. If the next hop starts, the request body is
    // kept, since a 307 or 308 sends it again.
    if (code == CURLE_OK && phase_ == phase::sending && hops_.following()) {
        auto next = follow();
        if (next) return;
        refusal_ = next.message();
        // A refused hop is turned into a failed transfer, so it takes the same path as a network
        // error; refusal_ supplies the text.
        code = CURLE_ABORTED_BY_CALLBACK;
    }
    // No further hop: libcurl is done with the request body.
    std::get<network_request>(request_).body.reset();
    held_.release();
    if (code != CURLE_OK && phase_ == phase::sending) {
        phase_ = phase::closed;
        easy_.reset();
        // The handle is free before the page hears of the failure: its next request may need it.
        table_.forget(request_id_);
        std::exchange(send_answer_, nullptr)(fail(failure_text(code)));
        return;
    }
    // The head is already with the page or about to be sent, so the error is kept and reported by
    // end_answer() after the bytes that did arrive.
    if (code != CURLE_OK) body_error_ = failure_text(code);
    // Set before deliver_head(), which looks at it to close a response without a body, such as a
    // 204, ahead of its answer.
    finished_ = true;
    if (phase_ == phase::sending) {
        final_head_ = hops_.reader().head();
        deliver_head();
    }
    // Not earlier: deliver_head() still reads the effective URL from this handle.
    easy_.reset();
    serve_readers();
}

// Settles every outstanding answer without touching table_, unlike cancel_any(), which makes the
// table forget its entry.
void transfer::abandon() {
    detach();
    head_waiting_.reset();
    if (send_answer_) std::exchange(send_answer_, nullptr)(fail(canceled_text));
    for (auto& reader : std::exchange(readers_, {})) reader(fail(canceled_text));
    phase_ = phase::closed;
}

std::size_t transfer::header_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<transfer*>(self)->on_header({data, size * count});
}

std::size_t transfer::write_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<transfer*>(self)->on_body(data, size * count);
}

int transfer::progress_callback(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
    // A total of 0 means nothing to upload or a size not known; neither is reported.
    if (total > 0 && sent >= 0) static_cast<transfer*>(self)->on_upload(static_cast<std::uint64_t>(sent), static_cast<std::uint64_t>(total));
    // Any other value would make libcurl abort the transfer.
    return 0;
}

void transfer::on_upload(std::uint64_t sent, std::uint64_t total) {
    // Every percent or so, and the last byte always.
    const std::uint64_t step = std::max<std::uint64_t>(total / 100, 64 * 1024);
    // For 10,000,000 bytes the step is 100,000; for 1,000,000 one percent is only 10,000, so the
    // 65,536 floor applies. The last byte passes whatever the step, and a repeated value is
    // dropped.
    if (sent == reported_sent_ || (sent < total && sent - reported_sent_ < step)) return;
    reported_sent_ = sent;
    progress_(sent, total);
}

std::size_t transfer::on_header(std::string_view line) {
    // Once the head is delivered, further lines are trailers; feeding them would start a new block
    // in the reader.
    if (phase_ != phase::sending) return line.size();
    const auto block = hops_.feed(line, redirect_limit());
    if (block == hop_reader::block::partial) return line.size();
    // Looked at for every finished block, so a cookie set by a redirect counts as well as one on
    // the final answer.
    if (hops_.reader().find("set-cookie")) sets_cookies_ = true;
    switch (block) {
        case hop_reader::block::too_many:
            refusal_ = too_many_redirects(hops_.followed());
            // Taking fewer bytes than offered makes libcurl stop with an error, which finish()
            // reports with refusal_ as its text.
            return 0;
        case hop_reader::block::final_answer:
            final_head_ = hops_.reader().head();
            // Answered when the transfer ends, so that the handle is already released then.
            if (!has_no_body(final_head_.status)) deliver_head();
            return line.size();
        default:  // the rest of a redirect is skipped, finish() takes the next hop
            return line.size();
    }
}

std::uint64_t transfer::redirect_limit() const {
    const auto& given = std::get<network_request>(request_).max_redirections;
    // A given 0 is not the same as no value: it hands the first redirect to the page as the final
    // answer.
    return given ? *given : default_redirect_limit;
}

result<void> transfer::follow() {
    // Reads the redirect target from the current handle, so the handle can be dropped only
    // afterwards.
    if (auto ok = hops_.next(easy_.get(), std::get<network_request>(request_), *settings_.scope); !ok) return ok;
    easy_.reset();
    return start();
}

std::size_t transfer::on_body(const char* data, std::size_t size) {
    // Claims the bytes of a redirect's body as taken, so that libcurl runs on to the end of the
    // answer.
    if (hops_.following()) return size;
    // Body bytes have come while no head was delivered, as with a response that has no status
    // line; the head must go first.
    if (phase_ == phase::sending) {
        final_head_ = hops_.reader().head();
        deliver_head();
    }
    const std::size_t waiting = pending_.size() - pending_start_;
    // An empty buffer accepts a piece of any size, so a large one cannot stall the transfer. With
    // a chunk size of 100 and 60 bytes waiting, 50 more would make 110, so libcurl pauses and
    // offers the same 50 again later.
    if (waiting > 0 && waiting + size > settings_.chunk_size) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    append(data, size);
    serve_readers();
    return size;
}

void transfer::append(const char* data, std::size_t size) {
    // Bytes already read are cut off here rather than at each read, so taking a chunk only moves
    // pending_start_.
    if (pending_start_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_));
        pending_start_ = 0;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    pending_.insert(pending_.end(), bytes, bytes + size);
    settings_.counters->add(size);
}

void transfer::deliver_head() {
    phase_ = phase::responding;
    std::string url;
    if (const auto* memory = std::get_if<memory_request>(&request_)) {
        url = memory->url;
    } else {
        char* effective = nullptr;
        curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &effective);
        url = ascii_url(effective ? effective : "");
        if (final_head_.status == 0) {  // a response without a status line (HTTP/0.9)
            curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &final_head_.status);
            final_head_.status_text = standard_reason(final_head_.status);
        }
    }
    // From here on the response has its own id, the one close_response() gives up.
    response_id_ = table_.register_response(request_id_);
    if (form_ == head_form::with_body) {
        head_waiting_ = head_json(final_head_, url, response_id_);
        body_is_short_ = has_no_body(final_head_.status) || short_body(hops_.reader(), settings_.chunk_size);
        if (!body_is_short_ && !finished_)
            settings_.after_pass([weak = weak_from_this()] {
                // The transfer may be gone, or its head already sent, by the time the pass ends;
                // the weak pointer and head_waiting_ cover both.
                if (const auto self = weak.lock(); self && self->head_waiting_) self->serve_head_with_body(true);
            });
        serve_head_with_body();
        return;
    }
    auto answer = std::exchange(send_answer_, nullptr);
    // Closing first means the id in this head is already released, which suits a status for which
    // the page reads no body.
    if (finished_ && has_no_body(final_head_.status)) close_response();
    answer(head_json(final_head_, url, response_id_));
}

void transfer::serve_head_with_body(bool pass_over) {
    const std::size_t waiting = pending_.size() - pending_start_;
    // A short body is waited for, so that it comes with its head. Any other goes with what
    // came in the same pass over the socket (often all of a small answer of unknown
    // length), so that the head is never held back by a long or endless body.
    if (!finished_ && waiting < settings_.chunk_size && (body_is_short_ || !pass_over)) return;
    const auto self = shared_from_this();
    auto head = std::move(*head_waiting_);
    // Cleared before anything else runs, so that a nested call to serve_readers() does not send
    // the head again.
    head_waiting_.reset();
    auto answer = std::exchange(send_answer_, nullptr);
    std::span<const std::uint8_t> piece;
    std::vector<std::uint8_t> taken;
    if (waiting > 0) {
        taken = take_chunk();
        taken.pop_back();  // its flag: the answer carries its own
        piece = taken;
    }
    // True only when nothing is left to read. With 250 bytes waiting and a chunk size of 100, the
    // answer carries 100 and a 0 flag; a body error also leaves the flag at 0, so a later read can
    // report it.
    const bool over = finished_ && !body_error_ && pending_start_ == pending_.size();
    // Released before the page hears of it: its next request may need the handle.
    if (over) close_response();
    answer(bridge::bytes_value(head_with_piece(head, piece, over)));
}

// Returns up to chunk_size bytes followed by a 0 flag: 250 waiting bytes with a chunk size of 100
// come out as 100, 100 and 50. The counter drops by the bytes alone, not the flag.
std::vector<std::uint8_t> transfer::take_chunk() {
    const std::size_t n = std::min(pending_.size() - pending_start_, settings_.chunk_size);
    const auto from = pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_);
    std::vector<std::uint8_t> chunk;
    chunk.reserve(n + 1);
    chunk.insert(chunk.end(), from, from + static_cast<std::ptrdiff_t>(n));
    chunk.push_back(0);
    pending_start_ += n;
    settings_.counters->remove(n);
    if (pending_start_ == pending_.size()) {
        pending_.clear();
        pending_start_ = 0;
    }
    return chunk;
}

// A lone 1 marks a clean end, unlike a chunk of data, which ends in 0.
result<bridge::json> transfer::end_answer() const {
    if (body_error_) return fail(*body_error_);
    return bridge::bytes_value(std::vector<std::uint8_t>{1});
}

void transfer::serve_readers() {
    const auto self = shared_from_this();
    // The head goes before any reader is served, so that the first bytes travel with it.
    if (head_waiting_) serve_head_with_body();
    while (!readers_.empty()) {
        const bool has_data = pending_start_ < pending_.size();
        // The body goes on but nothing is waiting: the readers stay queued until on_body() or
        // finish() calls again.
        if (!has_data && !finished_) break;
        auto reader = std::move(readers_.front());
        readers_.pop_front();
        if (has_data) {
            reader(bridge::bytes_value(take_chunk()));
            continue;
        }
        // Reads queued behind the end get the end again rather than a dangling handle.
        auto later = std::exchange(readers_, {});
        // Released before the page hears of the end: its next request may need the handle.
        close_response();
        reader(end_answer());
        for (auto& queued : later) queued(end_answer());
        return;
    }
    // Resumes only once the buffer is fully drained, which keeps a slow reader from filling
    // memory.
    if (paused_ && pending_start_ == pending_.size() && attached_) {
        // Cleared first, because libcurl may call on_body() from within the resume call, and that
        // may pause again.
        paused_ = false;
        curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    }
}

void transfer::close_response() {
    // Several paths can end a response; only the first one reaches the table.
    if (phase_ == phase::closed) return;
    phase_ = phase::closed;
    detach();
    table_.forget(response_id_);
}

void transfer::detach() {
    if (!attached_) return;
    curl_multi_remove_handle(settings_.engine->multi(), easy_.get());
    attached_ = false;
    paused_ = false;
}

std::string transfer::failure_text(CURLcode code) const {
    // The most specific text wins: our own refusal, then libcurl's detail for this transfer, then
    // the general text for the code.
    if (refusal_) return *refusal_;
    if (error_buffer_[0] != '\0') return error_buffer_;
    return curl_easy_strerror(code);
}

}  // namespace tavrin::http
