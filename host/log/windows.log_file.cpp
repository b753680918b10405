#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "log/logger.hpp"

namespace tavrin::log {
namespace {

// Written at its end (the C run time seeks there before each write); others may read the file while it is written (a support person's viewer).
HANDLE open_for_append(const std::filesystem::path& file, DWORD disposition) {
    return CreateFileW(file.c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool is_reparse_point(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

// The file inherits the access list of the per-user data folder, which is the user's.
std::FILE* open_log_file(const std::filesystem::path& file, bool afresh) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than what it points to.
    HANDLE h = open_for_append(file, OPEN_ALWAYS);
    if (h != INVALID_HANDLE_VALUE && is_reparse_point(h)) {
        // A link stands in the file's place: drop the link, never its target.
        CloseHandle(h);
        DeleteFileW(file.c_str());
        h = open_for_append(file, CREATE_NEW);
    }
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(h) != FILE_TYPE_DISK || is_reparse_point(h)) {
        CloseHandle(h);
        return nullptr;
    }
    if (afresh) {
        FILE_END_OF_FILE_INFO end{};
        if (!SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) {
            CloseHandle(h);
            return nullptr;
        }
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "ab");
    if (!stream) _close(fd);
    return stream;
}

}  // namespace tavrin::log
