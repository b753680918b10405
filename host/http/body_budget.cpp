/*
 * Counts bytes against a fixed limit in one atomic and hands out reservations that give their
 * bytes back when released, destroyed or assigned over. Bytes are returned only once, because a
 * released or moved-from reservation holds a null budget and zero bytes. A reservation keeps a
 * plain pointer, so the budget must outlive it.
 */
#include "http/body_budget.hpp"

#include <string>
#include <utility>

namespace tavrin::http {

body_budget::reservation::reservation(reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

body_budget::reservation& body_budget::reservation::operator=(reservation&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void body_budget::reservation::release() {
    if (budget_) budget_->used_ -= bytes_;
    budget_ = nullptr;
    bytes_ = 0;
}

result<body_budget::reservation> body_budget::reserve(std::size_t bytes) {
    // A failed exchange reloads `seen`, so the limit is tested again against the current total.
    std::size_t seen = used_.load();
    do {
        // Subtracting avoids a sum that could wrap. With a limit of 100 and 70 in use, 30 more fit
        // (70 > 70 is false) and 31 do not (70 > 69).
        if (bytes > limit_ || seen > limit_ - bytes)
            return fail("too much request data waiting to be sent (at most " + std::to_string(limit_ / (1024 * 1024)) +
                        " MiB in all): send or cancel the earlier requests first");
    } while (!used_.compare_exchange_weak(seen, seen + bytes));
    return reservation(this, bytes);
}

}  // namespace tavrin::http
