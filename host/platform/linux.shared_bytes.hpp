#pragma once
// Shared memory for large byte answers (HTTP body pieces): the bytes are written once into
// a region the web process maps, and only the region's number crosses WebKit's message
// channel, which otherwise copies a megabyte several times over. A region holds one answer
// until the web process reports that it has copied it out. UI thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bridge/wire.hpp"

namespace tavrin::platform {

class shared_bytes {
  public:
    // A body piece of the HTTP bridge (2 MiB) with its flag byte, or a head with its first
    // piece, fits.
    static constexpr std::size_t region_size = 2 * 1024 * 1024 + 4096;
    // Smaller answers go inline: a region is not worth it for them.
    static constexpr std::size_t smallest = bridge::wire::large_bytes_from;
    static constexpr std::size_t most_regions = 4;

    struct placed {
        std::uint32_t region;
        int fd;  // a duplicate for the message to carry; the message owns it
        std::size_t length;
    };

    shared_bytes() = default;
    ~shared_bytes();
    shared_bytes(const shared_bytes&) = delete;
    shared_bytes& operator=(const shared_bytes&) = delete;

    // Copies `bytes` into a free region; nothing when they are out of size or every region
    // is in use (the caller then sends them inline).
    std::optional<placed> place(std::span<const std::uint8_t> bytes);
    // The web process has copied the region's answer out.
    void release(std::uint32_t region);
    // The web process went away: nothing it held is held any more.
    void release_all();

  private:
    struct region {
        std::uint32_t id;
        int fd;
        std::uint8_t* memory;
        bool busy;
    };
    std::vector<region> regions_;
};

}  // namespace tavrin::platform
