#pragma once
// A GET the host makes for itself (the updater's manifest and packages), on the same
// engine, handle set-up, head reader and redirect rule as the HTTP bridge's transfers: every
// hop is checked against a scope before anything is sent to it, and libcurl follows no
// Location on its own. Everything here runs on the engine's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "http/client_config.hpp"
#include "http/io_loop.hpp"
#include "http/redirect.hpp"
#include "http/transfer.hpp"

namespace tavrin::http {

struct download_request {
    std::string url;
    header_list headers;  // checked (see check_header); sent as given
    std::optional<std::chrono::milliseconds> timeout;  // for the whole transfer
    std::optional<std::string> proxy;                  // a URL that was checked
    const url_scope* redirect_scope = nullptr;         // every hop after the first must be inside
    std::string ca_bundle;                             // PEM; empty: the system's authorities
    bool https_only = false;                           // for every hop
};

struct download_handler {
    // Once, when the final answer's head is in (status, announced length); false stops
    // the transfer there, which then ends with that status.
    std::function<bool(long status, std::optional<std::uint64_t> length)> head;
    // Once per piece of the body; false aborts the transfer (a failure).
    std::function<bool(std::span<const std::uint8_t> piece)> piece;
    // Once, at the end: the final status, or why the transfer failed.
    std::function<void(result<long>)> done;
};

class download final : public exchange {
  public:
    // Starts the GET; `done` is heard later, never from within this call. A request that
    // cannot start fails here instead. The download keeps itself alive until it ends.
    static result<std::shared_ptr<download>> start(io_loop& engine, download_request request,
                                                   download_handler handler);
    ~download();
    download(const download&) = delete;
    download& operator=(const download&) = delete;

    // Ends the transfer; `done` hears `reason` (at once), unless it has already ended.
    void cancel(const std::string& reason);

  private:
    download(io_loop& engine, download_request request, download_handler handler);
    result<void> start_hop();
    void finish(CURLcode code) override;
    void end(result<long> outcome);
    void detach();
    static std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t on_header(std::string_view line);
    std::size_t on_body(const char* data, std::size_t size);
    bool send_head();

    io_loop& engine_;
    download_request given_;
    transfer_settings settings_;
    network_request request_;
    download_handler handler_;
    std::shared_ptr<download> self_;  // while the transfer runs
    easy_ptr easy_;
    slist_ptr header_list_;
    bool attached_ = false;
    char error_buffer_[CURL_ERROR_SIZE] = {};
    hop_reader hops_;
    bool head_sent_ = false;
    bool stopped_at_head_ = false;
    std::optional<std::string> refusal_;
};

// The authorities to trust: the system's, plus `extra_ca` (PEM) when given. Empty when there
// is nothing extra, meaning the system's store as it is.
std::string trust_bundle(std::string_view extra_ca);

}  // namespace tavrin::http
