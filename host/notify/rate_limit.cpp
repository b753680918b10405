/*
 * Counts admissions in a sliding window; a refused call is not recorded, so it delays nothing.
 */
#include "notify/rate_limit.hpp"

namespace tavrin::notify {

bool rate_limit::admit(clock::time_point now) {
    while (!admitted_.empty() && now - admitted_.front() >= window_) admitted_.pop_front();
    if (admitted_.size() >= limit_) return false;
    admitted_.push_back(now);
    return true;
}

}  // namespace tavrin::notify
