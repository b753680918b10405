#include "bridge/channel_message.hpp"

#include "core/base64.hpp"

namespace tavrin::bridge {
namespace {

using json = nlohmann::json;

// Binary values take their page form. The depth is that of a value the host made or of
// arguments read with bounded nesting.
void to_page_form(json& value) {
    if (value.is_binary()) {
        value = json{{"$bytes", base64::encode(value.get_binary())}};
    } else if (value.is_structured()) {
        for (auto& element : value) to_page_form(element);
    }
}

}  // namespace

std::string page_text(json value) {
    to_page_form(value);
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

channel_message::channel_message(const json& value)
    : body_(std::make_shared<const std::string>(page_text(value))) {}

channel_message::channel_message(std::string head, std::shared_ptr<const std::string> body, std::string tail)
    : head_(std::move(head)), body_(std::move(body)), tail_(std::move(tail)) {}

std::string channel_message::text() const {
    std::string out;
    out.reserve(size());
    return out.append(head_).append(*body_).append(tail_);
}

std::size_t channel_message::size() const { return head_.size() + body_->size() + tail_.size(); }

}  // namespace tavrin::bridge
