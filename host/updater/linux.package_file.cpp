/*
 * Keeps a downloaded update package in a private temporary file and lets callers read it back as
 * mapped memory. create() makes a new folder and opens the file inside it, write_all() adds bytes
 * through that descriptor, and view() maps size_ bytes from the start.
 */
#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "updater/package_file.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

std::string os_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

package_view::~package_view() {
    // An empty view has no mapping to release; see view().
    if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

result<std::unique_ptr<package_file>> package_file::create() {
    if (sodium_init() < 0) return fail("the signature library could not start");
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return fail("no temporary folder for the update package: " + ec.message());
    std::string pattern = (temp / "tavrin-update-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern itself and gives the folder mode 0700.
    if (!::mkdtemp(pattern.data())) return fail(os_error("cannot create a folder in " + temp.string()));
    const fs::path folder = pattern;
    const int fd = ::open((folder / "package").c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // The message is built before the cleanup, because remove_all may change errno.
        const auto reason = os_error("cannot create the update package file");
        fs::remove_all(folder, ec);
        return fail(reason);
    }
    return std::unique_ptr<package_file>(new package_file(folder, fd));
}

void package_file::close_file() { ::close(fd_); }

result<void> package_file::write_all(std::span<const std::uint8_t> piece) {
    std::size_t done = 0;
    while (done < piece.size()) {
        const ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
        // A signal before anything was written is no failure; a short write just moves done
        // forward.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(os_error("cannot write the update package"));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

result<package_view> package_file::view() const {
    // mmap refuses a length of 0, so an empty package gets a null view.
    if (size_ == 0) return package_view(nullptr, 0);
    void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data == MAP_FAILED) return fail(os_error("cannot read the update package"));
    return package_view(static_cast<const std::uint8_t*>(data), size_);
}

}  // namespace tavrin::updater
