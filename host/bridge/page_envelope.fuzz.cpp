// A web message from a page: the envelope, its attached Base64 arrays, and the call inside
// it read as the bridge reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "bridge/message.hpp"
#include "bridge/page_envelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::bridge;
    auto parsed = parse_page_envelope({reinterpret_cast<const char*>(data), size});
    if (auto* envelope = std::get_if<page_envelope>(&parsed)) (void)parse_message(envelope->call, std::move(envelope->attached));
    return 0;
}
