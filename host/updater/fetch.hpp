#pragma once
// The updater's HTTP GETs (libcurl, blocking: run them on the updater's worker).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace tavrin::updater {

using header_list = std::vector<std::pair<std::string, std::string>>;

struct http_request {
    std::string url;
    std::string accept;
    header_list headers;
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<std::string> proxy;
    bool https_only = false;  // also for every redirect
};

// Called once when the response head is in (status, announced length); answer false to
// stop there. Then once per piece of the body; answer false to abort.
struct response_handler {
    std::function<bool(long status, std::optional<std::uint64_t> length)> head;
    std::function<bool(std::span<const std::uint8_t> piece)> piece;
};

// The CA bundle the updater trusts: the system's, plus `extra_ca` (PEM) when given.
// Empty when there is nothing extra, meaning the system store as it is.
std::string trust_bundle(std::string_view extra_ca);

// Performs the GET; answers the final status, or the transport failure's description.
// Aborts as soon as `stop` is set.
result<long> http_get(const http_request& request, const std::string& trust,
                      const response_handler& handler, const std::atomic<bool>& stop);

}  // namespace tavrin::updater
