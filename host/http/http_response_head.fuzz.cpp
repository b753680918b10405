// Response heads as a server sends them, one raw line at a time, as libcurl hands them over.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/head_with_piece.hpp"
#include "http/response_head.hpp"
#include "http/transfer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    tavrin::http::head_reader reader;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::size_t take = end == std::string_view::npos ? rest.size() : end + 1;
        if (reader.feed(rest.substr(0, take))) {
            (void)reader.find("location");
            (void)tavrin::http::short_body(reader, tavrin::http::body_chunk_limit);
        }
        rest.remove_prefix(take);
    }
    (void)tavrin::http::standard_reason(reader.head().status);
    return 0;
}
