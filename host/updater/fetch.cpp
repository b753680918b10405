/*
 * Performs one blocking GET with libcurl and hands the response to the caller's callbacks as it
 * arrives. http_get sets up a fresh easy handle and a `transfer` on its stack; curl then calls
 * on_body and on_progress with that transfer, and these report the head once, pass on the pieces
 * and watch `stop`. An HTTP error status such as 404 is still a successful result; a transport
 * failure, a refused piece or a stop becomes an error.
 */
#include "updater/fetch.hpp"

#include <curl/curl.h>

#include <array>
#include <fstream>
#include <memory>
#include <mutex>

#include "core/utf8_path.hpp"
#include "http/private_sockets.hpp"

namespace tavrin::updater {
namespace {

struct easy_closer {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct list_closer {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using easy_ptr = std::unique_ptr<CURL, easy_closer>;
using list_ptr = std::unique_ptr<curl_slist, list_closer>;

constexpr auto user_agent = "TAVRIN-updater/" TAVRIN_VERSION;

easy_ptr new_handle() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return easy_ptr(curl_easy_init());
}

struct transfer {
    CURL* handle;
    const response_handler& handler;
    const std::atomic<bool>& stop;
    bool head_sent = false;
    bool stopped_at_head = false;

    bool send_head() {
        head_sent = true;
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const bool go_on =
            handler.head(status, length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
        stopped_at_head = !go_on;
        return go_on;
    }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<transfer*>(user);
    const size_t n = size * count;
    // The head waits for the first body bytes, so a followed redirect is not reported, only the
    // response it leads to.
    if (!t->head_sent && !t->send_head()) return CURL_WRITEFUNC_ERROR;
    const std::span piece(reinterpret_cast<const std::uint8_t*>(data), n);
    return t->handler.piece(piece) ? n : CURL_WRITEFUNC_ERROR;
}

// curl also calls this while no data flows, so a stop is noticed on a silent connection; a
// non-zero answer aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<transfer*>(user)->stop.load() ? 1 : 0;
}

list_ptr header_lines(const http_request& r) {
    list_ptr list(curl_slist_append(nullptr, ("Accept: " + r.accept).c_str()));
    // release() has to come first: curl returns the same head, and a reset that still owned it
    // would free the list in use.
    for (const auto& [name, value] : r.headers)
        list.reset(curl_slist_append(list.release(), (name + ": " + value).c_str()));
    return list;
}

}  // namespace

std::string trust_bundle(std::string_view extra_ca) {
    if (extra_ca.empty()) return {};
    // A CA blob replaces curl's default file, so the system's authorities go in with it.
    std::string bundle;
    easy_ptr probe = new_handle();
    char* system_file = nullptr;
    if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &system_file) == CURLE_OK &&
        system_file) {
        std::ifstream in(path_from_utf8(system_file), std::ios::binary);
        bundle.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The line break keeps a system file without a final newline from running into the first PEM
    // line of `extra_ca`.
    return bundle.append("\n").append(extra_ca).append("\n");
}

result<long> http_get(const http_request& request, const std::string& trust,
                      const response_handler& handler, const std::atomic<bool>& stop) {
    easy_ptr h = new_handle();
    if (!h) return fail("cannot start an HTTP request");
    list_ptr headers = header_lines(request);
    transfer t{h.get(), handler, stop};
    std::array<char, CURL_ERROR_SIZE> error{};
    const char* protocols = request.https_only ? "https" : "http,https";

    curl_easy_setopt(h.get(), CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h.get(), CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h.get(), CURLOPT_USERAGENT, user_agent);
    curl_easy_setopt(h.get(), CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(h.get(), CURLOPT_NOSIGNAL, 1L);
    http::open_private_sockets(h.get());
    curl_easy_setopt(h.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the transfer instead of holding the worker for ever.
    curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second for 60 seconds ends the transfer; a slow download that keeps
    // moving has no total limit unless request.timeout sets one.
    curl_easy_setopt(h.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    if (request.timeout)
        curl_easy_setopt(h.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    if (request.proxy) curl_easy_setopt(h.get(), CURLOPT_PROXY, request.proxy->c_str());
    // NOCOPY leaves the bytes in the caller's `trust`, which must stay unchanged until the
    // transfer is over.
    curl_blob blob{const_cast<char*>(trust.data()), trust.size(), CURL_BLOB_NOCOPY};
    if (!trust.empty()) curl_easy_setopt(h.get(), CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default; without this line `stop` would go unseen.
    curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h.get());
    long status = 0;
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &status);
    // A head handler that answered false ended the transfer on purpose, so the status is returned;
    // a refused piece gives the same curl code but falls through to the failure.
    if (code == CURLE_WRITE_ERROR && t.stopped_at_head) return status;
    if (code != CURLE_OK) {
        std::string reason = curl_easy_strerror(code);
        if (error[0]) reason += std::string(": ") + error.data();
        return fail(std::move(reason));
    }
    // A response without a body, such as a 204, never reached on_body, so its head is reported
    // here.
    if (!t.head_sent) t.send_head();
    return status;
}

}  // namespace tavrin::updater
