#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>

#include "log/logger.hpp"

namespace tavrin::log {
namespace {

// Only a plain file on disk is written, never through a link or junction standing in its
// place.
bool plain_file(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
}

HANDLE open_for_append(const std::filesystem::path& file, bool afresh) {
    // Others may read the log while it is written, and the rotation may delete it.
    return ::CreateFileW(file.c_str(), FILE_APPEND_DATA | (afresh ? GENERIC_WRITE : 0) | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, afresh ? CREATE_ALWAYS : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::FILE* open_log_file(const std::filesystem::path& file, bool afresh) {
    HANDLE handle = open_for_append(file, afresh);
    if (handle != INVALID_HANDLE_VALUE && !plain_file(handle)) {
        // A link stands in the file's place: drop the link, never its target.
        ::CloseHandle(handle);
        if (!::DeleteFileW(file.c_str()) && !::RemoveDirectoryW(file.c_str())) return nullptr;
        handle = open_for_append(file, afresh);
        if (handle != INVALID_HANDLE_VALUE && !plain_file(handle)) {
            ::CloseHandle(handle);
            return nullptr;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(fd, "ab");
    if (!stream) ::_close(fd);
    return stream;
}

}  // namespace tavrin::log
