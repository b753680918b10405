#pragma once
// The bytes that requests of the HTTP bridge hold before they are sent (request bodies,
// decoded data URLs), counted over every handle of one bridge. Each handle's body is
// bounded by the bridge message it came in; without a total, a page could still pin
// hundreds of handles' worth of bodies in the host by never sending them.
//
// A handle's bytes are given back when its transfer is over with them (the request has
// gone out, was cancelled or failed), or when the handle is dropped with its page.

#include <atomic>
#include <cstddef>

#include "core/result.hpp"

namespace tavrin::http {

inline constexpr std::size_t max_prepared_bytes = std::size_t{512} * 1024 * 1024;

class body_budget {
  public:
    // Bytes counted against the budget until released or destroyed. Move only.
    class reservation {
      public:
        reservation() = default;
        reservation(reservation&& other) noexcept;
        reservation& operator=(reservation&& other) noexcept;
        ~reservation() { release(); }
        void release();

      private:
        friend class body_budget;
        reservation(body_budget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        body_budget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

    explicit body_budget(std::size_t limit = max_prepared_bytes) : limit_(limit) {}
    body_budget(const body_budget&) = delete;
    body_budget& operator=(const body_budget&) = delete;

    // Any thread. Fails, counting nothing, when `bytes` more would pass the limit.
    result<reservation> reserve(std::size_t bytes);
    [[nodiscard]] std::size_t used() const { return used_.load(); }

  private:
    std::atomic<std::size_t> used_{0};
    std::size_t limit_;
};

}  // namespace tavrin::http
