/*
 * Reads and rewrites the cookie file without following a link at its name. read() answers at most
 * max_bytes, and an empty text when the file cannot be opened or is not a regular one, so a first
 * start needs no special case. replace() writes a new file beside the old one and renames it over,
 * so a failure before the rename leaves the old contents in place.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "http/cookie_file.hpp"

namespace tavrin::http::cookie_file {
namespace {

class file_descriptor {
  public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now, reporting a failed close (the last chance to see a failed write).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

std::string os_error() { return std::strerror(errno); }

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string read(const std::filesystem::path& file, std::uint64_t max_bytes) {
    // O_NONBLOCK keeps the open from hanging on a FIFO; fstat() on the open descriptor then turns
    // away what is not a regular file.
    const file_descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(info.st_size, max_bytes)), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

result<void> replace(const std::filesystem::path& file, std::string_view text) {
    // mkostemp creates the file 0600, exclusively.
    std::string temp = file.string() + ".XXXXXX";
    file_descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return fail("cannot create a file beside " + file.string() + ": " + os_error());
    // Flushed before the rename, so that a crash does not leave the new name over data that was
    // not yet written.
    const bool written = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written) {
        const std::string why = os_error();
        ::unlink(temp.c_str());
        return fail("cannot write " + temp + ": " + why);
    }
    // rename() swaps the name in one step and replaces a symbolic link itself, not its target.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = os_error();
        ::unlink(temp.c_str());
        return fail("cannot replace " + file.string() + ": " + why);
    }
    return {};
}

}  // namespace tavrin::http::cookie_file
