// A page's call to the event commands: the message read as the dispatcher reads it, then
// each of the hub's rows given its arguments, readers and handlers both (listeners, emits,
// their payloads' serialisation), as many calls of a page would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/events.hpp"
#include "bridge/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin;
    auto parsed = bridge::parse_message({reinterpret_cast<const char*>(data), size}, {});
    if (!parsed) return 0;
    app::event_hub hub;
    const auto rows = hub.command_rows();
    for (int round = 0; round < 2; ++round)  // the second round finds the first one's listeners
        for (const auto& row : rows)
            row.run({row.name, parsed->args, {}, [](result<bridge::json>) {}, [](std::uint64_t, bridge::channel_message) {}});
    return 0;
}
