#include <sodium.h>

#include <utility>

#include "updater/package_file.hpp"

// What both platforms share: the hash kept as the pieces come, and the view's hand-over.
// Creating the file, writing, mapping and removing are in the platform files.

namespace tavrin::updater {

struct package_file::hashing {
    crypto_generichash_state state;
};

package_view::package_view(package_view&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

package_file::package_file(std::filesystem::path folder, int fd)
    : folder_(std::move(folder)), path_(folder_ / "package"), fd_(fd), hash_(std::make_unique<hashing>()) {
    crypto_generichash_init(&hash_->state, nullptr, 0, crypto_generichash_BYTES_MAX);
}

package_file::~package_file() {
    close_file();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

result<void> package_file::append(std::span<const std::uint8_t> piece) {
    crypto_generichash_update(&hash_->state, piece.data(), piece.size());
    if (auto written = write_all(piece); !written) return written;
    size_ += piece.size();
    return {};
}

package_digest package_file::finish() {
    package_digest digest{};
    crypto_generichash_final(&hash_->state, digest.data(), digest.size());
    return digest;
}

}  // namespace tavrin::updater
