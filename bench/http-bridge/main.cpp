// HTTP bridge benchmark: a 64 MiB download and 1000 small GETs through the bridge's C++
// API, each as a ratio to plain libcurl against the same loopback server in the same run,
// and the growth of the process's peak resident memory during the bridge's download.
// Needs node (the server is host/http/testing/server.js). Run: build/bench/http-bridge/bench_http_bridge

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bridge/dispatch.hpp"
#include "http/curl_ptr.hpp"
#include "http/testing/bridge_client.hpp"
#include "http/testing/test_server.hpp"

using namespace tavrin::http;
using namespace tavrin::http::testing;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr std::size_t big = 64u << 20;
constexpr int small_count = 1000;
constexpr int rounds = 3;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void* total) {
    *static_cast<std::size_t*>(total) += size * count;
    return size * count;
}

// Plain libcurl, one reused handle: the floor the bridge is measured against.
std::size_t curl_get(CURL* h, const std::string& url) {
    std::size_t total = 0;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &total);
    if (curl_easy_perform(h) != CURLE_OK) throw std::runtime_error("libcurl request failed");
    return total;
}

// Through the bridge, turning each answer into what the dispatcher sends the page.
std::size_t bridge_get(http_bridge& b, const std::string& url) {
    auto rid = fetch(b, request("GET", url));
    auto head = send(b, rid->get<std::uint64_t>());
    if (!head) throw std::runtime_error(head.message());
    const auto body_rid = (*head)["rid"].get<std::uint64_t>();
    std::size_t total = 0;
    for (;;) {
        auto answer = call(b, &http_bridge::fetch_read_body, {{"rid", body_rid}});
        if (!answer) throw std::runtime_error(answer.message());
        const auto reply = tavrin::bridge::reply_for(std::move(*answer));
        if (reply.body.size() == 1 && reply.body[0] == 1) break;
        total += reply.body.size() - 1;
    }
    return total;
}

template <class F>
double best_of(F run) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        run();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

}  // namespace

int main() {
    test_server server;
    const auto cookies = std::filesystem::temp_directory_path() / ("bench-http-cookies-" + std::to_string(getpid()));
    auto scope = url_scope::from_origins({server.http_origin()});
    auto made = http_bridge::create(std::move(*scope), cookies);
    if (!made) {
        std::fprintf(stderr, "%s\n", made.message().c_str());
        return 1;
    }
    http_bridge& b = **made;
    const easy_ptr h(curl_easy_init());
    const std::string big_url = server.http_origin() + "/bytes?n=" + std::to_string(big);
    const std::string small_url = server.http_origin() + "/bytes?n=512";

    // Warm-up: connections, page faults, the server's JIT.
    curl_get(h.get(), small_url);
    bridge_get(b, small_url);

    const double curl_big = best_of([&] { curl_get(h.get(), big_url); });
    const long rss_before = status_kib("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak (VmHWM) from now
    const double bridge_big = best_of([&] {
        if (bridge_get(b, big_url) != big) throw std::runtime_error("short body");
    });
    const long rss_peak = status_kib("VmHWM:");

    const double curl_small = best_of([&] {
        for (int i = 0; i < small_count; ++i) curl_get(h.get(), small_url);
    });
    const double bridge_small = best_of([&] {
        for (int i = 0; i < small_count; ++i) bridge_get(b, small_url);
    });

    std::printf("64 MiB download: libcurl %.3f s (%.0f MiB/s), bridge %.3f s (%.0f MiB/s) -> %.2fx libcurl's throughput\n",
                curl_big, 64 / curl_big, bridge_big, 64 / bridge_big, curl_big / bridge_big);
    std::printf("peak RSS growth during the bridge's 64 MiB downloads: %ld KiB (bridge-side peak buffer %zu KiB)\n",
                rss_peak - rss_before, b.stats().peak_buffered_body_bytes / 1024);
    std::printf("%d small GETs: libcurl %.3f s (%.0f us each), bridge %.3f s (%.0f us each) -> %.2fx libcurl's round trip\n", small_count,
                curl_small, curl_small / small_count * 1e6, bridge_small, bridge_small / small_count * 1e6,
                bridge_small / curl_small);
    std::filesystem::remove(cookies);
    return 0;
}
