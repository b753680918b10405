#pragma once
// The HTTP bridge: the page's requests to the service origins go through the host, which
// is not bound by the web view's cross-origin rules and reaches only the allow-list.
//
// Commands (each answers through the call's responder, possibly from the HTTP engine's thread):
//   plugin:http|fetch            {clientConfig}  -> request handle; nothing is sent yet
//   plugin:http|fetch_send       {rid}           -> {status, statusText, url, headers, rid}
//   plugin:http|fetch_and_send   {clientConfig, ticket, onProgress?}
//                                                -> bytes: the head with the first piece of the body
//                                                   (head_with_piece.hpp); a short body whole
//   plugin:http|fetch_read_body  {rid}           -> bytes of the next piece + flag 0, or [1] at the end
//   plugin:http|fetch_cancel     {rid} or {ticket} -> null
//   plugin:http|fetch_cancel_body {rid}          -> null
// Handles are whole numbers, private to one bridge (one window). A body's handle ends with
// its end flag; for 101, 103, 204, 205 and 304 (no body, and the page reads none) it is
// released before the head is answered. Cancelling a handle that has already ended
// answers null, like cancelling a live one. Redirects are followed only inside the
// allow-list, and a proxy the page names must be inside it too.
//
// A page holds at most max_open_handles handles at once (prepared, in flight, or with a
// body not read to its end), and its requests not yet sent hold at most
// options::max_prepared_bytes of bodies in all (see body_budget.hpp); when the page that
// made them goes away (the web view loads a new document), release_page() drops them all.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "bridge/command.hpp"
#include "bridge/registry.hpp"
#include "http/body_budget.hpp"
#include "http/url_scope.hpp"

namespace tavrin::http {

inline constexpr std::size_t max_open_handles = 256;

class io_loop;

struct bridge_stats {
    std::size_t buffered_body_bytes = 0;  // body bytes received and not yet read by the page
    std::size_t peak_buffered_body_bytes = 0;
    std::size_t open_handles = 0;
    std::size_t prepared_bytes = 0;  // held by requests not yet over with their bodies
};

class http_bridge {
  public:
    struct options {
        // Certificate authorities trusted instead of the system's; for tests against a
        // loopback server with its own certificate. Verification itself is never off.
        std::optional<std::filesystem::path> ca_file;
        std::size_t max_prepared_bytes = http::max_prepared_bytes;
        // The host's HTTP engine, shared with its other transfers; absent, the bridge
        // starts one of its own.
        std::shared_ptr<io_loop> engine;
    };

    // Loads the cookie jar from `cookie_file`; starts an engine of its own unless given one.
    static result<std::unique_ptr<http_bridge>> create(url_scope scope, std::filesystem::path cookie_file,
                                                       options opts);
    static result<std::unique_ptr<http_bridge>> create(url_scope scope, std::filesystem::path cookie_file);
    // Fails every call still waiting with "Request canceled" and writes the cookie jar.
    ~http_bridge();
    http_bridge(const http_bridge&) = delete;
    http_bridge& operator=(const http_bridge&) = delete;

    // The six commands' rows, for the bridge's table (the program's services put them in): each
    // one's reader, then its handler, on the bridge `current` gives at the call; while there
    // is none, every call is refused.
    static bridge::command_rows command_rows(std::function<http_bridge*()> current);

    // Each command whole, its reader then its handler. UI thread (or any one thread at a
    // time); none of them waits for the network.
    void fetch(bridge::call c);
    void fetch_send(bridge::call c);
    // fetch and fetch_send in one call; `ticket`, a number the page chose, cancels it
    // through fetch_cancel until the answer has come.
    void fetch_and_send(bridge::call c);
    void fetch_read_body(bridge::call c);
    void fetch_cancel(bridge::call c);
    void fetch_cancel_body(bridge::call c);

    // Drops every handle and ends every transfer (their waiting calls fail with "Request
    // canceled"): the page that held them is gone. Returns once done, so calls made after
    // this one are not affected. UI thread, like the commands.
    void release_page();

    [[nodiscard]] bridge_stats stats() const;

  private:
    class state;
    explicit http_bridge(std::unique_ptr<state> s);

    // The commands' readers and their handlers, which get what was read.
    struct fetch_args;
    struct send_args;
    struct fetch_and_send_args;
    struct cancel_args;
    result<fetch_args> read_fetch(bridge::call& c);
    result<send_args> read_send(const bridge::call& c);
    result<fetch_and_send_args> read_fetch_and_send(bridge::call& c);
    result<std::uint64_t> read_rid(const bridge::call& c);
    result<cancel_args> read_cancel(const bridge::call& c);
    void fetch(fetch_args a, bridge::call c);
    void fetch_send(send_args a, bridge::call c);
    void fetch_and_send(fetch_and_send_args a, bridge::call c);
    void fetch_read_body(std::uint64_t rid, bridge::call c);
    void fetch_cancel(cancel_args a, bridge::call c);
    void fetch_cancel_body(std::uint64_t rid, bridge::call c);

    std::unique_ptr<state> state_;
};

// The cookie jar's place: ".cookies" in the per-user data folder.
std::filesystem::path default_cookie_file();


}  // namespace tavrin::http
