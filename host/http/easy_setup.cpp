#include "http/easy_setup.hpp"

#include <algorithm>
#include <cstdint>

#include "core/utf8_path.hpp"
#include "http/private_sockets.hpp"

namespace tavrin::http {
namespace {

long clamp(std::uint64_t v) { return static_cast<long>(std::min<std::uint64_t>(v, INT32_MAX)); }

bool has(const header_list& headers, std::string_view name) {
    for (const auto& h : headers)
        if (same_name(h.first, name)) return true;
    return false;
}

// libcurl reads "Name:" as "drop this header" and "Name;" as "send it empty". The page's
// names and values were checked (tokens; no CR, LF or NUL), so each pair is one line.
result<slist_ptr> header_lines(const network_request& r) {
    slist_ptr list;
    const auto add = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list.get(), line.c_str());
        if (!next) return false;
        (void)list.release();
        list.reset(next);
        return true;
    };
    for (const auto& [name, value] : r.headers)
        if (!add(value.empty() ? name + ";" : name + ": " + value)) return fail("out of memory");
    // libcurl's own additions a page would not expect: a form content type on every body,
    // and "Expect: 100-continue" (an extra round trip) on large ones.
    const bool sends_body = r.body.has_value() || r.method == "POST";
    if (sends_body && !has(r.headers, "Content-Type") && !add("Content-Type:")) return fail("out of memory");
    if (!add("Expect:")) return fail("out of memory");
    return list;
}

void set_method(CURL* h, const network_request& r) {
    if (r.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    if (r.body || r.method == "POST") {
        static const char empty[] = "";
        const bool bytes = r.body && !r.body->empty();
        const void* data = bytes ? static_cast<const void*>(r.body->data()) : empty;
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes ? r.body->size() : 0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, data);
    }
    // POST stays libcurl's own so that a 301-303 answer turns it into a GET, as in browsers.
    if (r.method != "POST" && r.method != "GET") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    else if (r.method == "GET" && r.body) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
}

void set_proxy(CURL* h, const proxy_settings& p) {
    curl_easy_setopt(h, CURLOPT_PROXY, p.url.c_str());
    if (p.no_proxy) curl_easy_setopt(h, CURLOPT_NOPROXY, p.no_proxy->c_str());
    if (p.basic_auth) {
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, p.basic_auth->first.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, p.basic_auth->second.c_str());
    }
}

}  // namespace

result<slist_ptr> configure_request(CURL* h, const network_request& r, const transfer_settings& s) {
    auto headers = header_lines(r);
    if (!headers) return headers.take_error();
    curl_easy_setopt(h, CURLOPT_URL, r.url.normalized.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, s.protocols);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
    set_method(h, r);

    // The transfer follows redirects itself, after checking the next hop.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (r.connect_timeout_ms)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, clamp(*r.connect_timeout_ms));
    if (r.proxy) set_proxy(h, *r.proxy);
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    if (s.share) {
        curl_easy_setopt(h, CURLOPT_SHARE, s.share);
        // The shared jar holds the cookies, but each handle must still switch cookies on.
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    }
    open_private_sockets(h);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(s.chunk_size));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (s.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, utf8_path(*s.ca_file).c_str());
    if (!s.ca_bundle.empty()) {
        curl_blob blob{const_cast<char*>(s.ca_bundle.data()), s.ca_bundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    return headers;
}

}  // namespace tavrin::http
