/*
 * Decides hop by hop whether an answer is a redirect to follow and rewrites the request for the
 * next hop. Header lines go through hop_reader::feed; once a redirect answer has ended,
 * hop_reader::next has follow_redirect check and change the request, then clears the reader for
 * the new head. The count of followed hops outlives that clearing, so the limit spans the whole
 * chain.
 */
#include "http/redirect.hpp"

#include <algorithm>
#include <cstdio>

namespace tavrin::http {
namespace {

// Scheme and port count too: going from https to http on the same host is another origin and loses
// the credentials.
bool same_origin(const url_parts& a, const url_parts& b) {
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool describes_body(const header& h) {
    constexpr std::string_view names[] = {"content-type", "content-encoding", "content-language", "content-location",
                                          "content-length"};
    return std::ranges::any_of(names, [&](std::string_view n) { return same_name(h.first, n); });
}

bool is_credential(const header& h) { return same_name(h.first, "authorization") || same_name(h.first, "cookie"); }

// A 303 turns DELETE into GET, while a 301 leaves PUT as it is; 307 and 308 keep method and body.
bool becomes_get(long status, const std::string& method) {
    if (status == 303) return method != "GET" && method != "HEAD";
    return (status == 301 || status == 302) && method == "POST";
}

}  // namespace

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

result<void> follow_redirect(network_request& r, long status, std::string_view location, std::string_view target,
                             const url_scope& scope) {
    const std::string refused = "url not allowed on the configured scope: ";
    // All three checks come before the first change to r, which is what leaves it untouched on
    // failure.
    if (!resolve_url(r.url.normalized, location)) return fail(refused + ascii_url(location));
    auto next = parse_url(target);
    if (!next) return fail(refused + ascii_url(target));
    if (!scope.allows(*next)) return fail(refused + ascii_url(next->normalized));
    if (becomes_get(status, r.method)) {
        r.method = "GET";
        r.body.reset();
        std::erase_if(r.headers, describes_body);
    }
    // Must run before r.url is replaced, since it compares the old URL with the new one.
    if (!same_origin(r.url, *next)) std::erase_if(r.headers, is_credential);
    r.url = std::move(*next);
    return {};
}

hop_reader::block hop_reader::feed(std::string_view line, std::uint64_t limit) {
    if (!head_.feed(line)) return block::partial;
    const long status = head_.head().status;
    // 101 is not interim: no further HTTP head follows it, so it falls through to the final
    // answer.
    if (status >= 100 && status < 200 && status != 101) return block::interim;
    const std::string* location = head_.find("location");
    if (is_redirect(status) && location && !location->empty() && limit > 0) {
        // redirects_ counts hops already taken: with a limit of 2, the redirects seen at 0 and 1
        // are followed and the third is too many.
        if (redirects_ == limit) return block::too_many;
        following_ = true;
        return block::redirect;
    }
    return block::final_answer;
}

result<void> hop_reader::next(CURL* easy, network_request& r, const url_scope& scope) {
    char* target = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
    const std::string* location = head_.find("location");
    // This view points into head_, so head_ may be replaced only after follow_redirect has
    // returned.
    const std::string_view given = location ? std::string_view(*location) : std::string_view();
    if (auto ok = follow_redirect(r, head_.head().status, given, target ? target : "", scope); !ok) return ok;
    ++redirects_;
    following_ = false;
    head_ = head_reader{};
    return {};
}

std::string too_many_redirects(std::uint64_t followed) {
    return "Maximum (" + std::to_string(followed) + ") redirects followed";
}

std::string ascii_url(std::string_view url) {
    std::string out;
    for (const char ch : url) {
        // Without the unsigned cast a negative char would be widened and print as more than two
        // hex digits. A space becomes %20; a percent sign is kept, so existing escapes are not
        // escaped twice.
        const auto b = static_cast<unsigned char>(ch);
        if (b > 0x20 && b < 0x7F) {
            out.push_back(ch);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", b);
            out += escaped;
        }
    }
    return out;
}

}  // namespace tavrin::http
