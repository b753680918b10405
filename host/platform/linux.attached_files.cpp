#include "platform/linux.attached_files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "webext/page_protocol.hpp"

namespace tavrin::platform {
namespace {

using page_protocol::max_attached_bytes;
using page_protocol::max_attached_files;

// Whether the file can no longer shrink: only then may it be mapped, since a mapping of a
// file cut short afterwards faults on the first read past its new end.
bool cannot_shrink(int fd) {
    const int seals = fcntl(fd, F_GET_SEALS);
    return seals >= 0 && (seals & F_SEAL_SHRINK) != 0;
}

// The first `size` bytes of `fd`, copied once: through a mapping of a sealed file, else
// by reading; false when the file holds fewer.
bool read_whole(int fd, std::vector<std::uint8_t>& into, std::size_t size) {
    if (size == 0) return true;
    if (cannot_shrink(fd)) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) {
            const auto* bytes = static_cast<const std::uint8_t*>(mapped);
            into.assign(bytes, bytes + size);
            munmap(mapped, size);
            return true;
        }
    }
    into.resize(size);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pread(fd, into.data() + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

result<bridge::attached_bytes> read_attached_files(GUnixFDList* files) {
    bridge::attached_bytes attached;
    const int count = files ? g_unix_fd_list_get_length(files) : 0;
    if (count < 0 || static_cast<unsigned>(count) > max_attached_files)
        return fail("invalid bridge message: more than " + std::to_string(max_attached_files) + " byte arrays");
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = g_unix_fd_list_get(files, i, nullptr);  // a duplicate of ours
        struct stat about {};
        const bool sized = fd >= 0 && fstat(fd, &about) == 0 && S_ISREG(about.st_mode) && about.st_size >= 0;
        const auto size = sized ? static_cast<std::size_t>(about.st_size) : 0;
        const bool within = sized && size <= max_attached_bytes - total;
        bool read = false;
        if (within) read = read_whole(fd, attached.emplace_back(), size);
        if (fd >= 0) close(fd);
        if (!sized || !read) {
            if (sized && !within)
                return fail("invalid bridge message: the byte arrays exceed " +
                            std::to_string(max_attached_bytes / (1024 * 1024)) + " MiB");
            return fail("invalid bridge message: a byte array could not be read");
        }
        total += size;
    }
    return attached;
}

}  // namespace tavrin::platform
