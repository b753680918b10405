#pragma once
// A downloaded update package on disk: written piece by piece into a file only this user
// can read, in a folder of its own, and hashed (BLAKE2b-512) as it comes, so that neither
// the download nor the check holds the package in memory. The folder goes with the object.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "core/result.hpp"

namespace tavrin::updater {

using package_digest = std::array<std::uint8_t, 64>;

// The package's bytes mapped read-only; valid while this object lives.
class package_view {
  public:
    package_view(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    ~package_view();
    package_view(package_view&& other) noexcept;
    package_view(const package_view&) = delete;
    package_view& operator=(const package_view&) = delete;
    package_view& operator=(package_view&&) = delete;
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

class package_file {
  public:
    // A new private folder (0700) in the system's temporary folder, with an empty file
    // (0600) in it. Windows: a new folder in the user's temporary folder, the file not
    // inherited by other programs and closed to other writers.
    static result<std::unique_ptr<package_file>> create();
    ~package_file();
    package_file(const package_file&) = delete;
    package_file& operator=(const package_file&) = delete;

    result<void> append(std::span<const std::uint8_t> piece);
    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }
    // The hash of everything appended; call once, after the last piece.
    package_digest finish();
    result<package_view> view() const;

  private:
    struct hashing;
    package_file(std::filesystem::path folder, int fd);
    // The platform's parts: the whole piece written at the end of the file; the file closed.
    result<void> write_all(std::span<const std::uint8_t> piece);
    void close_file();

    std::filesystem::path folder_, path_;
    int fd_;  // a C runtime descriptor on Windows
    std::uint64_t size_ = 0;
    std::unique_ptr<hashing> hash_;
};

}  // namespace tavrin::updater
