#pragma once
// One request of the HTTP bridge, from its preparation by `fetch` to the end of its body.
// Everything here runs on the engine's thread.
//
// Bodies are streamed with back-pressure: at most about one chunk of a body waits inside
// the bridge; while it waits unread, libcurl's transfer is paused and reads nothing more
// from the socket.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/command.hpp"
#include "http/body_budget.hpp"
#include "http/client_config.hpp"
#include "http/curl_ptr.hpp"
#include "http/io_loop.hpp"
#include "http/redirect.hpp"

namespace tavrin::http {

// Body bytes waiting inside the bridge, over all transfers. Written on the engine's thread.
struct body_counters {
    std::atomic<std::size_t> buffered{0};
    std::atomic<std::size_t> peak{0};
    void add(std::size_t n);
    void remove(std::size_t n) { buffered -= n; }
};

// The most one body read answers, and about the most a transfer keeps unread before it
// pauses. Each read is a round trip through the web view, so pieces are large.
inline constexpr std::size_t body_chunk_limit = 2 * 1024 * 1024;

struct transfer_settings {
    const url_scope* scope = nullptr;  // every hop must be inside
    io_loop* engine = nullptr;
    CURLSH* share = nullptr;  // the cookie jar, when the transfer uses one
    std::optional<std::filesystem::path> ca_file;  // replaces the system's trusted CAs
    std::string ca_bundle;  // PEM text that replaces them too (holding them when they are to stay)
    const char* protocols = "http,https";  // for every hop
    std::size_t chunk_size = body_chunk_limit;
    body_counters* counters = nullptr;
    // Runs a task once the engine's thread's current pass over the sockets is over.
    std::function<void(std::function<void()>)> after_pass;
};

// Told how many request-body bytes have gone out, of how many.
using upload_progress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

// How `send` answers: the head alone (JSON), or the head with the first piece of the body
// in one byte answer (see head_with_piece.hpp), which spares a small response its reads.
enum class head_form { alone, with_body };

class transfer final : public exchange, public std::enable_shared_from_this<transfer> {
  public:
    // The bridge's resource table, seen from a transfer.
    class owner {
      public:
        // The head has arrived: move the transfer from its request handle to a new
        // response handle, and answer that handle.
        virtual std::uint64_t register_response(std::uint64_t request_id) = 0;
        // Nothing more will be asked under this handle.
        virtual void forget(std::uint64_t id) = 0;

      protected:
        ~owner() = default;
    };

    // `held` counts the request's body against the bridge's budget until the transfer is
    // over with it.
    transfer(std::uint64_t request_id, prepared_request request, body_budget::reservation held, owner& table,
             const transfer_settings& settings);
    ~transfer();
    transfer(const transfer&) = delete;
    transfer& operator=(const transfer&) = delete;

    // `progress`, when given, hears of the request body's way out, at most about a hundred
    // times over the body.
    void send(bridge::responder answer, upload_progress progress = nullptr, head_form form = head_form::alone);
    void cancel();
    // Whatever the request has reached: not sent, in flight, or answered with a body left.
    void cancel_any();
    void read(bridge::responder answer);
    void cancel_body();
    // libcurl reports the end of the transfer, successful or not.
    void finish(CURLcode code) override;
    // Ends every waiting call; the bridge is going away.
    void abandon();

    [[nodiscard]] bool sets_cookies() const { return sets_cookies_; }

  private:
    enum class phase { prepared, canceled, sending, responding, closed };

    static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* self);
    static int progress_callback(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent);
    void on_upload(std::uint64_t sent, std::uint64_t total);
    std::size_t on_header(std::string_view line);
    std::size_t on_body(const char* data, std::size_t size);

    result<void> start();
    // The redirect answer has ended: on to the next hop, or the reason why not.
    result<void> follow();
    [[nodiscard]] std::uint64_t redirect_limit() const;
    void deliver_head();
    // with_body: answers the head once the first piece is worth sending (or the body is
    // over); `pass_over` when the I/O pass in which the head came has ended.
    void serve_head_with_body(bool pass_over = false);
    void serve_readers();
    void close_response();
    void detach();
    std::string failure_text(CURLcode code) const;
    void append(const char* data, std::size_t size);
    std::vector<std::uint8_t> take_chunk();  // with its end flag 0
    result<bridge::json> end_answer() const;

    std::uint64_t request_id_;
    std::uint64_t response_id_ = 0;
    prepared_request request_;
    body_budget::reservation held_;
    owner& table_;
    transfer_settings settings_;
    phase phase_ = phase::prepared;

    easy_ptr easy_;
    slist_ptr header_list_;
    bool attached_ = false;
    char error_buffer_[CURL_ERROR_SIZE] = {};
    std::optional<std::string> refusal_;  // why we stopped a transfer from a callback

    hop_reader hops_;
    response_head final_head_;
    bool sets_cookies_ = false;
    bridge::responder send_answer_;
    head_form form_ = head_form::alone;
    std::optional<bridge::json> head_waiting_;  // with_body: delivered, not yet answered
    bool body_is_short_ = false;                // with_body: a known length within one piece
    upload_progress progress_;
    std::uint64_t reported_sent_ = 0;

    std::vector<std::uint8_t> pending_;  // unread body bytes, from pending_start_
    std::size_t pending_start_ = 0;
    std::deque<bridge::responder> readers_;
    bool paused_ = false;
    bool finished_ = false;
    std::optional<std::string> body_error_;
};

}  // namespace tavrin::http
