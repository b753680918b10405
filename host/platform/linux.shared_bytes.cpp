/*
 * Keeps a small pool of fixed-size memory files mapped in this process. place takes a region that
 * is not busy, or makes one while the pool has room, copies the bytes in and hands out a duplicate
 * descriptor. The region then stays busy until release or release_all, after which it is reused
 * without a new mapping.
 */
#include "platform/linux.shared_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace tavrin::platform {
namespace {

// Region numbers are never reused, in this process: the web process keeps its mappings by
// number.
std::atomic<std::uint32_t> next_region{1};

}  // namespace

shared_bytes::~shared_bytes() {
    for (const auto& r : regions_) {
        munmap(r.memory, region_size);
        close(r.fd);
    }
}

std::optional<shared_bytes::placed> shared_bytes::place(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < smallest || bytes.size() > region_size) return std::nullopt;
    region* free = nullptr;
    for (auto& r : regions_)
        if (!r.busy) free = &r;
    if (!free) {
        if (regions_.size() >= most_regions) return std::nullopt;
        const int fd = memfd_create("tavrin-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0) return std::nullopt;
        // Sealed at its size: the web process can neither shrink it under our writes nor grow it.
        if (ftruncate(fd, region_size) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
            close(fd);
            return std::nullopt;
        }
        void* memory = mmap(nullptr, region_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return std::nullopt;
        }
        regions_.push_back({next_region++, fd, static_cast<std::uint8_t*>(memory), false});
        // The pointer stays valid because nothing more is added to the vector during this call.
        free = &regions_.back();
    }
    // Duplicated before the region is marked busy, so a failure here leaves it free for the next
    // call.
    const int copy = fcntl(free->fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::nullopt;
    std::memcpy(free->memory, bytes.data(), bytes.size());
    free->busy = true;
    return placed{free->id, copy, bytes.size()};
}

// A number that matches no region changes nothing.
void shared_bytes::release(std::uint32_t region) {
    for (auto& r : regions_)
        if (r.id == region) r.busy = false;
}

void shared_bytes::release_all() {
    for (auto& r : regions_) r.busy = false;
}

}  // namespace tavrin::platform
