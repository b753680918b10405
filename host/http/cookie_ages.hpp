#pragma once
// Which cookies the jar keeps: at most a number per host and a number in all, the oldest
// dropped first. libcurl keeps every cookie a server sets and says nothing of when, so the
// jar remembers the order in which it first saw each one (by domain, path and name), and
// writes its file in that order so that the order survives a restart.
//
// Cookies are lines in libcurl's Netscape form: domain (with "#HttpOnly_" before it for an
// HTTP-only cookie), tail match, path, secure, expiry, name, value, separated by tabs. The
// lines come from the jar's file, so from outside: a line that is not in that form is
// dropped.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::http {

inline constexpr std::size_t max_cookies_per_host = 150;
inline constexpr std::size_t max_cookies = 1000;

struct cookie_limits {
    std::size_t per_host = max_cookies_per_host;
    std::size_t total = max_cookies;
};

// "domain\tpath\tname" of a cookie line, the domain in lower case without "#HttpOnly_" or a
// leading "."; empty when the line is not a cookie.
std::string cookie_identity(std::string_view line);
// The host part of an identity.
std::string_view cookie_host(std::string_view identity);

class cookie_ages {
  public:
    // The cookies are `lines`, in any order: those not seen before become the youngest,
    // in the order given, and those no longer there are forgotten. Answers the lines to
    // keep within `limits`, oldest first.
    std::vector<std::string> keep(std::vector<std::string> lines, const cookie_limits& limits);

  private:
    std::map<std::string, std::uint64_t> first_seen_;
    std::uint64_t next_ = 0;
};

}  // namespace tavrin::http
