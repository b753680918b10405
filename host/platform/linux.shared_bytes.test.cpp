/*
 * Checks the pool of shared memory regions from both ends: bytes go in through place and are read
 * back through a separate read-only mapping of the returned descriptor. A single pool is taken
 * through refused sizes, filling up, refusal when full and reuse after release and release_all.
 */
#include "platform/linux.shared_bytes.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <numeric>

namespace {

using tavrin::platform::shared_bytes;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(n);
    // Values wrap after 255, so a pattern with seed 42 starts at 42, 43 and later passes 255 to 0.
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

// What the web process sees: the region mapped read-only.
std::vector<std::uint8_t> seen(const shared_bytes::placed& p) {
    void* memory = mmap(nullptr, shared_bytes::region_size, PROT_READ, MAP_SHARED, p.fd, 0);
    EXPECT_NE(memory, MAP_FAILED);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    std::vector<std::uint8_t> copy(bytes, bytes + p.length);
    munmap(memory, shared_bytes::region_size);
    return copy;
}

TEST(SharedBytes, RegionsCarryAnswersUntilReleasedAndOnlyWithinTheirLimits) {
    shared_bytes pool;
    EXPECT_FALSE(pool.place(pattern(shared_bytes::smallest - 1, 0)));
    EXPECT_FALSE(pool.place(pattern(shared_bytes::region_size + 1, 0)));

    std::vector<shared_bytes::placed> held;
    for (std::size_t i = 0; i < shared_bytes::most_regions; ++i) {
        // Region i gets smallest + i bytes counting from i, so neighbours differ in both length
        // and content.
        const auto bytes = pattern(shared_bytes::smallest + i, static_cast<std::uint8_t>(i));
        auto placed = pool.place(bytes);
        ASSERT_TRUE(placed);
        EXPECT_EQ(seen(*placed), bytes);
        for (const auto& other : held) EXPECT_NE(other.region, placed->region);
        held.push_back(*placed);
    }
    EXPECT_FALSE(pool.place(pattern(shared_bytes::smallest, 9))) << "every region is in use";

    // The web process cannot resize a region under the host's writes.
    EXPECT_NE(ftruncate(held[1].fd, 4096), 0);

    pool.release(held[1].region);
    const auto bytes = pattern(shared_bytes::region_size, 42);
    auto reused = pool.place(bytes);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->region, held[1].region);
    EXPECT_EQ(seen(*reused), bytes);
    EXPECT_EQ(seen(held[0]), pattern(shared_bytes::smallest, 0)) << "a held region is left alone";

    // All regions are taken again here, so the next place succeeds only if release_all frees some.
    pool.release_all();
    auto after = pool.place(pattern(shared_bytes::smallest, 1));
    ASSERT_TRUE(after);
    for (const auto& p : held) close(p.fd);
    close(reused->fd);
    close(after->fd);
}

}  // namespace
