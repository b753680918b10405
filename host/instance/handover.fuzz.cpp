// A second launch's message as another process may send it: whatever is accepted carries a
// plain token and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "instance/handover.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    auto read = tavrin::instance::parse_handover(message);
    if (!read) return 0;
    if (!tavrin::instance::plain_token(read->startup_token)) std::abort();
    if (tavrin::instance::encode(*read) != message) std::abort();
    return 0;
}
