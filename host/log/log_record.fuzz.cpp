// A record as the page can send it: the target (its location) and the message go through
// masking, cutting and line-break escaping into one line of bounded length.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "log/logger.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::log;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte says where the target ends and the message begins.
    const std::size_t split = size == 0 ? 0 : std::min<std::size_t>(data[0], size - 1);
    const std::string_view target = input.substr(size == 0 ? 0 : 1, split);
    const std::string_view message = input.substr(size == 0 ? 0 : 1 + split);

    const std::string target_text = record_text(target, max_target_bytes);
    const std::string message_text = record_text(message, max_message_bytes);
    const std::string line = format_line(std::chrono::system_clock::time_point{}, target_text, level::info, message_text);
    if (line.find_first_of("\r\n") != line.size() - 1) std::abort();  // one record, one line
    if (target_text.size() > 3 * max_target_bytes + 64 || message_text.size() > 3 * max_message_bytes + 64) std::abort();
    (void)redact(input);  // the whole input, uncut: masking alone must stay linear
    return 0;
}
