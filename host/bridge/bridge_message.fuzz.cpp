// A message from the page: the envelope and the bytes that came beside it, every argument through each strict reader, and the
// copy and write a command's answer or an event's payload gets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/args.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::bridge;
    // Two byte arrays beside the text, as a page's larger bodies come.
    auto parsed = parse_message({reinterpret_cast<const char*>(data), size}, {{1, 2, 3}, {}});
    if (!parsed) return 0;
    const call c{parsed->command, std::move(parsed->args), {}, {}, {}};
    for (const auto& [name, value] : c.args.items()) {
        (void)string_arg(c, name);
        (void)uint_arg(c, name);
        (void)object_arg(c, name);
        (void)channel_arg(c, name);
        (void)read_bytes(value);
    }
    (void)reply_for(c.args);
    return 0;
}
