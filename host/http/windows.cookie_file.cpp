/*
 * Reads a size-limited text file and replaces one as a whole, with the Windows file API. `read`
 * answers an empty string when the file cannot be opened or is not a plain one, so callers cannot
 * tell that from an empty file. `replace` writes a new file beside the target, flushes and closes
 * it, and only then renames it over the target, so a failed write leaves the old content in place.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "core/utf8_path.hpp"
#include "http/cookie_file.hpp"

namespace tavrin::http::cookie_file {
namespace {

class file_handle {
  public:
    explicit file_handle(HANDLE h) : h_(h) {}
    ~file_handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    [[nodiscard]] HANDLE get() const { return h_; }
    // Closes now, reporting a failed close.
    bool close() {
        const HANDLE h = h_;
        // Cleared before closing, so the destructor does not close the handle a second time.
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != 0;
    }

  private:
    HANDLE h_;
};

std::string os_error() { return "Windows error code " + std::to_string(GetLastError()); }

// A plain file on disk: no reparse point (symbolic link, junction), no device or pipe.
bool is_plain_file(HANDLE h) {
    // Asks the open handle, not the path, so the answer holds for the very file that will be read.
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool write_all(HANDLE h, std::string_view text) {
    while (!text.empty()) {
        // WriteFile takes a 32-bit length, so long text goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three writes.
        const DWORD piece = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
        DWORD n = 0;
        if (!WriteFile(h, text.data(), piece, &n, nullptr) || n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace

std::string read(const std::filesystem::path& file, std::uint64_t max_bytes) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is_plain_file then refuses.
    const file_handle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    LARGE_INTEGER size{};
    if (h.get() == INVALID_HANDLE_VALUE || !is_plain_file(h.get()) || !GetFileSizeEx(h.get(), &size) ||
        size.QuadPart < 0)
        return {};
    // A longer file is cut without an error: 10 bytes with a limit of 4 give the first 4.
    std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(size.QuadPart, max_bytes)), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD n = 0;
        if (!ReadFile(h.get(), text.data() + got, static_cast<DWORD>(text.size() - got), &n, nullptr) || n == 0)
            break;
        got += n;
    }
    // Drops the zero padding left when reading stopped early; what was read until then is still
    // returned.
    text.resize(got);
    return text;
}

result<void> replace(const std::filesystem::path& file, std::string_view text) {
    // The file inherits the folder's access list: the per-user data folder is the user's.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        // Starts from the target's name each time, so suffixes do not pile up over attempts.
        // Process 12 with counter 0 at tick 345 turns "jar" into "jar.12-0-345".
        temp = file;
        temp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L"-" +
                std::to_wstring(GetTickCount64());
        created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try; a missing folder, for example, would
        // fail the same way each time.
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (created == INVALID_HANDLE_VALUE)
        return fail("cannot create a file beside " + utf8_path(file) + ": " + os_error());
    file_handle h(created);
    const bool written = write_all(h.get(), text) && FlushFileBuffers(h.get());
    // Closes first even after a failed write: the file was opened without sharing, so it could not
    // be deleted while the handle is open.
    if (!h.close() || !written) {
        const std::string why = os_error();
        DeleteFileW(temp.c_str());
        return fail("cannot write " + utf8_path(temp) + ": " + why);
    }
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Taken before DeleteFileW, which may overwrite the thread's last error.
        const std::string why = os_error();
        DeleteFileW(temp.c_str());
        return fail("cannot replace " + utf8_path(file) + ": " + why);
    }
    return {};
}

}  // namespace tavrin::http::cookie_file
