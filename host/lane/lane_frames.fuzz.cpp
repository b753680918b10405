// The Chromium lane host's standard input: frames cut from a stream in pieces of every
// size, each read as the lane host reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lane/frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::lane;
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    // A small bound, so that the fuzzer reaches it; the first byte picks the piece size.
    frame_reader reader(4096);
    const std::size_t piece = size ? std::size_t(data[0] % 16) + 1 : 1;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        if (!reader.feed(stream.substr(at, piece))) break;
        while (auto payload = reader.next()) (void)parse_frame(*payload);
    }
    return 0;
}
