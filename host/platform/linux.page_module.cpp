/*
 * Puts the module image, found between two linked symbols, on disk in a folder named by a hash of
 * its bytes. install_page_module derives the path from the content, leaves a byte-identical file
 * alone and otherwise writes a temporary file and renames it, so a later call also repairs a
 * damaged copy.
 */
#include "platform/linux.page_module.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unistd.h>

// Only the addresses of these two symbols count: they bound the image, the end lying one past its
// last byte.
extern "C" const std::uint8_t tavrin_page_module_start[];
extern "C" const std::uint8_t tavrin_page_module_end[];

namespace tavrin::platform {
namespace {

constexpr const char* module_name = "tavrin-page-bridge.so";

std::span<const std::uint8_t> module_image() {
    return {tavrin_page_module_start, static_cast<std::size_t>(tavrin_page_module_end - tavrin_page_module_start)};
}

// FNV-1a: names the folder after the content; the content itself is compared byte for byte.
std::string content_name(std::span<const std::uint8_t> image) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const auto b : image) hash = (hash ^ b) * 0x100000001b3ull;
    // Sixteen hex digits for 64 bits and the terminating null; the zero padding keeps the names
    // equally long.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool holds(const std::filesystem::path& file, std::span<const std::uint8_t> image) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    // The sizes must be compared first, since std::equal reads as many bytes of the content as the
    // image has.
    return content.size() == image.size() && std::equal(image.begin(), image.end(), content.begin(),
                                                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

}  // namespace

result<std::filesystem::path> install_page_module(const std::filesystem::path& parent) {
    namespace fs = std::filesystem;
    const auto image = module_image();
    const auto name = content_name(image);
    const auto folder = parent / name;
    const auto file = folder / module_name;
    std::error_code ec;

    if (!holds(file, image)) {
        fs::create_directories(folder, ec);
        if (ec) return fail("the page module's folder cannot be created: " + ec.message());
        fs::permissions(parent, fs::perms::owner_all, fs::perm_options::replace, ec);
        // Written beside its place and renamed over it: a reader never sees half a module.
        const auto temp = folder / (std::string(module_name) + ".part-" + std::to_string(getpid()));
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
            // Buffered bytes may fail to reach the disk only when flushed, so the stream is tested
            // after the flush.
            if (!out.flush()) return fail("the page module cannot be written to " + temp.string());
        }
        // Both names lie in the same folder, so the rename replaces a damaged file in one step.
        fs::rename(temp, file, ec);
        if (ec) return fail("the page module cannot be put in place: " + ec.message());
    }
    return folder;
}

}  // namespace tavrin::platform
