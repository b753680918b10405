#pragma once
// A value or the one text that explains why there is none. The text is what the page
// sees when a bridge command fails, so it is written for that audience.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrin {

struct error {
    std::string message;
};

inline error fail(std::string message) { return error{std::move(message)}; }

template <class T>
class [[nodiscard]] result {
  public:
    result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    // Anything T can be made from, e.g. one alternative of a variant T.
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, error> &&
                 !std::is_same_v<std::remove_cvref_t<U>, result> && std::is_constructible_v<T, U &&>)
    result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    result(error e) : state_(std::in_place_index<1>, std::move(e)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const std::string& message() const { return std::get<1>(state_).message; }
    [[nodiscard]] error take_error() const { return std::get<1>(state_); }

  private:
    std::variant<T, error> state_;
};

template <>
class [[nodiscard]] result<void> {
  public:
    result() = default;
    result(error e) : error_(std::move(e)), failed_(true) {}

    [[nodiscard]] bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const std::string& message() const { return error_.message; }
    [[nodiscard]] error take_error() const { return error_; }

  private:
    error error_;
    bool failed_ = false;
};

}  // namespace tavrin
