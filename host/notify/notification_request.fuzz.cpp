// plugin:notification|notify's arguments as a page may send them: whatever is accepted is
// bounded, one line, free of control characters and valid UTF-8, with a plain target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "notify/notification.hpp"

namespace {

void check_line(const std::string& line, std::size_t max) {
    if (line.size() > max) std::abort();
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    // What came out reads back unchanged: valid UTF-8, nothing left to strip.
    auto again = tavrin::notify::first_line(line, max);
    if (!again || *again != line) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto line = tavrin::notify::first_line(text, 64)) check_line(*line, 64);

    auto args = tavrin::bridge::json::parse(text, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return 0;
    const tavrin::bridge::call c{"plugin:notification|notify", std::move(args), {}, {}, {}};
    auto request = tavrin::notify::read_notification(c);
    if (!request) return 0;
    if (request->title.empty()) std::abort();
    check_line(request->title, tavrin::notify::max_title_bytes);
    check_line(request->body, tavrin::notify::max_body_bytes);
    if (request->target.empty() || request->target.size() > tavrin::notify::max_target_bytes) std::abort();
    return 0;
}
