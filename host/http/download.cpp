/*
 * Runs one GET on the engine, hop by hop, and reports it as a head, body pieces and one outcome.
 * start() attaches the first handle; libcurl's callbacks then feed header lines to hops_, which
 * tells a redirect from the final answer, and finish() either starts the next hop or ends the
 * download. The callbacks note why they stopped in refusal_ and stopped_at_head_, which finish()
 * reads to sort a wanted stop from a failure. A handle must leave the multi handle before it is
 * freed.
 */
#include "http/download.hpp"

#include <fstream>

#include "core/utf8_path.hpp"
#include "http/easy_setup.hpp"

namespace tavrin::http {
namespace {

// Unlike the page's requests, the host's own have limits of their own: the connection is
// given up after 30 s, and a server that sends nothing for a minute ends the transfer
// instead of holding it for ever.
constexpr std::uint64_t connect_limit_ms = 30'000;
constexpr long stall_seconds = 60;

}  // namespace

result<std::shared_ptr<download>> download::start(io_loop& engine, download_request request,
                                                  download_handler handler) {
    auto url = parse_url(request.url);
    if (!url) return url.take_error();
    std::shared_ptr<download> d(new download(engine, std::move(request), std::move(handler)));
    d->request_.url = std::move(*url);
    if (auto started = d->start_hop(); !started) return started.take_error();
    // Set only once the first hop is attached: this reference to itself keeps the download alive
    // until end() drops it, while a failed start frees the object without calling done.
    d->self_ = d;
    return d;
}

download::download(io_loop& engine, download_request request, download_handler handler)
    : engine_(engine), given_(std::move(request)), handler_(std::move(handler)) {
    request_.method = "GET";
    request_.headers = given_.headers;
    request_.connect_timeout_ms = connect_limit_ms;
    if (given_.proxy) request_.proxy = proxy_settings{*given_.proxy, {}, {}};
    settings_.scope = given_.redirect_scope;
    settings_.engine = &engine_;
    settings_.ca_bundle = given_.ca_bundle;
    settings_.protocols = given_.https_only ? "https" : "http,https";
}

download::~download() { detach(); }

result<void> download::start_hop() {
    // Each hop gets a fresh handle. The previous one, already detached by finish(), is freed here,
    // before its header list is replaced below.
    easy_.reset(curl_easy_init());
    if (!easy_) return fail("libcurl cannot create a transfer");
    CURL* h = easy_.get();
    auto headers = configure_request(h, request_, settings_);
    if (!headers) return headers.take_error();
    header_list_ = std::move(*headers);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stall_seconds);
    if (given_.timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(given_.timeout->count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &download::header_callback);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &download::write_callback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (const CURLMcode rc = engine_.attach(h, *this); rc != CURLM_OK) return fail(curl_multi_strerror(rc));
    // Set only after a successful attach, so that detach() never removes a handle the engine did
    // not take.
    attached_ = true;
    return {};
}

void download::cancel(const std::string& reason) {
    if (!self_) return;
    detach();
    end(fail(reason));
}

void download::finish(CURLcode code) {
    detach();
    if (code == CURLE_OK && hops_.following()) {
        auto next = hops_.next(easy_.get(), request_, *given_.redirect_scope);
        if (next) next = start_hop();
        if (next) return;
        return end(next.take_error());
    }
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    // When the head handler answers false, the callback stops libcurl, which reports a write
    // error; the flag turns that into a normal end with the status.
    if (code == CURLE_WRITE_ERROR && stopped_at_head_) return end(status);
    if (code != CURLE_OK) {
        if (refusal_) return end(fail(*refusal_));
        std::string reason = curl_easy_strerror(code);
        if (error_buffer_[0] != '\0') reason += std::string(": ") + error_buffer_;
        return end(fail(std::move(reason)));
    }
    if (!head_sent_ && !send_head()) return end(status);
    end(status);
}

// Callers detach first, since the handle is freed here. self_ and handler_.done are emptied before
// the call, so done is heard once and a cancel() from inside it does nothing.
void download::end(result<long> outcome) {
    const auto keep = std::move(self_);  // the download lives until this call is over
    easy_.reset();
    if (handler_.done) std::exchange(handler_.done, nullptr)(std::move(outcome));
}

void download::detach() {
    if (!attached_) return;
    curl_multi_remove_handle(engine_.multi(), easy_.get());
    attached_ = false;
}

std::size_t download::header_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<download*>(self)->on_header({data, size * count});
}

std::size_t download::write_callback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<download*>(self)->on_body(data, size * count);
}

// Returning anything but the line's size makes libcurl abort with a write error; refusal_ then
// gives finish() a more exact reason to report.
std::size_t download::on_header(std::string_view line) {
    switch (hops_.feed(line, default_redirect_limit)) {
        case hop_reader::block::too_many:
            refusal_ = too_many_redirects(hops_.followed());
            return 0;
        case hop_reader::block::final_answer:
            return send_head() ? line.size() : 0;
        default:
            return line.size();
    }
}

bool download::send_head() {
    head_sent_ = true;
    long status = hops_.reader().head().status;
    if (status == 0) curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A length of -1, libcurl's sign for unknown, becomes nullopt, while an announced 0 stays 0.
    const bool go_on = handler_.head(status, length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    stopped_at_head_ = !go_on;
    return go_on;
}

std::size_t download::on_body(const char* data, std::size_t size) {
    // A redirect's body is dropped but counted as taken, so that the hop can end with CURLE_OK,
    // which finish() needs to go on to the next.
    if (hops_.following()) return size;
    if (!head_sent_ && !send_head()) return CURL_WRITEFUNC_ERROR;
    const std::span piece(reinterpret_cast<const std::uint8_t*>(data), size);
    return handler_.piece(piece) ? size : CURL_WRITEFUNC_ERROR;
}

std::string trust_bundle(std::string_view extra_ca) {
    if (extra_ca.empty()) return {};
    // A CA blob replaces libcurl's default file, so the system's authorities go in with it.
    std::string bundle;
    // This handle sends nothing; it is only asked for libcurl's default CA path. Without one, the
    // bundle holds extra_ca alone.
    const easy_ptr probe(curl_easy_init());
    char* system_file = nullptr;
    if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &system_file) == CURLE_OK && system_file) {
        std::ifstream in(path_from_utf8(system_file), std::ios::binary);
        bundle.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first newline keeps the file's last line apart from the extra PEM's first, even if the
    // file lacks a final line ending.
    return bundle.append("\n").append(extra_ca).append("\n");
}

}  // namespace tavrin::http
