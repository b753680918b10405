#pragma once
// A message for a page-side channel, held as the JSON text the page reads (binary values
// as {"$bytes": "<base64>"}). Copies share that text: a message sent to many channels is
// serialised once, and what differs between them (a listener's id) is a small head and
// tail written around it when each is delivered.

#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace tavrin::bridge {

// The JSON text of `value` as the page reads it.
std::string page_text(nlohmann::json value);

class channel_message {
  public:
    // Implicit: every JSON value is a message.
    // NOLINTNEXTLINE(google-explicit-constructor)
    channel_message(const nlohmann::json& value);
    // The text head + *body + tail; each part is JSON text already.
    channel_message(std::string head, std::shared_ptr<const std::string> body, std::string tail);

    // The whole text, made anew at each call: call it when the message is delivered.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] std::size_t size() const;
    // Whether both carry the same serialised body, not merely an equal one.
    [[nodiscard]] bool shares_body_with(const channel_message& other) const { return body_ == other.body_; }

  private:
    std::string head_;
    std::shared_ptr<const std::string> body_;
    std::string tail_;
};

}  // namespace tavrin::bridge
