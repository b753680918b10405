#pragma once
// Redirects are followed by the host itself, one hop at a time, so that every hop is
// checked against the transfer's scope (the bridge's allow-list, the updater's download
// folder) before anything is sent to it: libcurl never follows a Location on its own. A hop whose URL our parser cannot read is refused like one outside
// the allow-list (libcurl reads more texts than our check does, e.g. with a space in them).

#include <cstdint>
#include <string>
#include <string_view>

#include "http/client_config.hpp"
#include "http/curl_ptr.hpp"
#include "http/response_head.hpp"

namespace tavrin::http {

// Followed when the page gives no limit.
inline constexpr std::uint64_t default_redirect_limit = 10;

// The statuses a browser follows when they carry a Location.
bool is_redirect(long status);

// Turns `r` into the request for the next hop after a redirect answer `status`.
// `location` is the answer's Location, which our own parser must read against the current
// URL; `target` is the next URL as libcurl resolved it (CURLINFO_REDIRECT_URL), which must
// parse too and be inside `scope`: it is the text the next hop is sent to. As in browsers:
// 301 and 302 turn a POST, and 303 anything but GET and HEAD, into a GET without body and
// without the headers that described the body; a hop to another origin drops
// Authorization and Cookie. On failure `r` is unchanged.
result<void> follow_redirect(network_request& r, long status, std::string_view location, std::string_view target,
                             const url_scope& scope);

// One request's answers, hop after hop, as libcurl hands over their header lines: interim
// 1xx answers are skipped and a redirect to follow is told from the final answer. Every
// transfer of the host reads its heads through this, the HTTP bridge's and the updater's.
class hop_reader {
  public:
    enum class block {
        partial,       // the head goes on
        interim,       // a 1xx answer other than 101 is over; the real one comes next
        redirect,      // to follow once this answer ends (its body is skipped)
        too_many,      // a redirect beyond the limit: the transfer must stop
        final_answer,  // head() is the answer's head
    };

    // Feeds one raw header line of the current hop. `limit` is the most redirects followed;
    // with 0 a redirect is a final answer.
    block feed(std::string_view line, std::uint64_t limit);
    // The current answer is a redirect whose body is being skipped.
    [[nodiscard]] bool following() const { return following_; }
    [[nodiscard]] const head_reader& reader() const { return head_; }
    [[nodiscard]] std::uint64_t followed() const { return redirects_; }
    // The redirect answer has ended on `easy`: `r` becomes the next hop's request (see
    // follow_redirect), and the reader waits for that hop's head.
    result<void> next(CURL* easy, network_request& r, const url_scope& scope);

  private:
    head_reader head_;
    bool following_ = false;
    std::uint64_t redirects_ = 0;
};

// What a transfer fails with when a redirect goes beyond the limit.
std::string too_many_redirects(std::uint64_t followed);

// A URL for the page's eyes: bytes outside printable ASCII percent-encoded (a Location can
// carry anything).
std::string ascii_url(std::string_view url);

}  // namespace tavrin::http
