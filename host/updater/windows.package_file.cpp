/*
 * Keeps a package in a file inside a new temporary folder, written through a C runtime descriptor
 * and read back through a memory mapping. The descriptor stays open until close_file, and its
 * sharing mode keeps other openers from writing meanwhile.
 */
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "updater/package_file.hpp"
#include "updater/windows.temp_folder.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

std::string os_error(const std::string& what, int code) { return what + ": " + std::strerror(code); }

struct close_handle {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};

}  // namespace

// An empty view has no mapping behind it, so there is nothing to unmap.
package_view::~package_view() {
    if (size_ > 0) ::UnmapViewOfFile(data_);
}

result<std::unique_ptr<package_file>> package_file::create() {
    if (sodium_init() < 0) return fail("the signature library could not start");
    auto folder = new_temp_folder(L"tavrin-update-");
    if (!folder) return folder.take_error();
    // Not inherited by programs this process starts; others may read it, not write it.
    int fd = -1;
    // _O_EXCL refuses a file that already exists, and _O_BINARY keeps newline bytes from being
    // translated, which would change the package.
    const errno_t opened = ::_wsopen_s(&fd, (*folder / L"package").c_str(),
                                       _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                                       _S_IREAD | _S_IWRITE);
    if (opened != 0) {
        // The error_code form keeps a failed clean-up from throwing and hiding the reason in
        // opened.
        std::error_code ec;
        fs::remove_all(*folder, ec);
        return fail(os_error("cannot create the update package file", opened));
    }
    return std::unique_ptr<package_file>(new package_file(*folder, fd));
}

void package_file::close_file() { ::_close(fd_); }

result<void> package_file::write_all(std::span<const std::uint8_t> piece) {
    std::size_t done = 0;
    while (done < piece.size()) {
        // _write returns an int, so a chunk is capped at INT_MAX: a piece of 3221225472 bytes goes
        // out as 2147483647, then 1073741825. Shorter writes simply continue from done.
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(piece.size() - done, INT_MAX));
        const int n = ::_write(fd_, piece.data() + done, chunk);
        if (n <= 0) return fail(os_error("cannot write the update package", errno));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

result<package_view> package_file::view() const {
    // Windows cannot map an empty file, so this case is answered without trying.
    if (size_ == 0) return package_view(nullptr, 0);
    const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    // The mapping handle may close on return: the mapped view keeps the mapping alive until it is
    // unmapped.
    const std::unique_ptr<void, close_handle> mapping(::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
    void* data = mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, size_) : nullptr;
    if (!data) return fail("cannot read the update package: Windows error code " + std::to_string(::GetLastError()));
    return package_view(static_cast<const std::uint8_t*>(data), size_);
}

}  // namespace tavrin::updater
