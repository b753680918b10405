#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "log/logger.hpp"

namespace tavrin::log {
namespace {

// Not blocking: a FIFO put in the file's place must not hold the logger at the open.
constexpr int append_flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// Only a plain file is written; one of ours left readable by others is narrowed.
bool make_private(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        (void)::fchmod(fd, st.st_mode & (S_IRUSR | S_IWUSR));
    return true;
}

}  // namespace

std::FILE* open_log_file(const std::filesystem::path& file, bool afresh) {
    const int flags = append_flags | (afresh ? O_TRUNC : 0);
    int fd = ::open(file.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == ELOOP) {
        // A symbolic link stands in the file's place: drop the link, never its target.
        ::unlink(file.c_str());
        fd = ::open(file.c_str(), flags | O_EXCL, S_IRUSR | S_IWUSR);
    }
    if (fd < 0) return nullptr;
    if (!make_private(fd)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "ab");
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace tavrin::log
