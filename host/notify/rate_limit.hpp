#pragma once
// How many notifications the page may show: a page that notifies in a loop would bury the
// desktop (2 000 in a fraction of a second), so at most a few in any minute; the rest are
// refused, never queued for later.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>

namespace tavrin::notify {

inline constexpr std::size_t max_notifications_per_minute = 12;
inline constexpr std::string_view too_many_notifications =
    "Trop de notifications en une minute : celle-ci n’est pas affichée.";

class rate_limit {
  public:
    using clock = std::chrono::steady_clock;

    rate_limit(std::size_t limit, clock::duration window) : limit_(limit), window_(window) {}

    // Whether one more may go at `now` (counted when it may); `now` never goes back.
    bool admit(clock::time_point now);

  private:
    std::size_t limit_;
    clock::duration window_;
    std::deque<clock::time_point> admitted_;  // within the last window, oldest first
};

}  // namespace tavrin::notify
