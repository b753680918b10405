#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include "core/paths.hpp"
#include "core/windows.wide.hpp"

namespace tavrin::paths {
namespace {

std::string cannot_create(const std::filesystem::path& dir, DWORD code) {
    return "cannot create the folder " + wide::to_utf8(dir.native()).value_or("?") + ": Windows error code " +
           std::to_string(code);
}

}  // namespace

std::filesystem::path user_data_dir() {
    PWSTR folder = nullptr;
    std::filesystem::path dir;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder)))
        dir = std::filesystem::path(folder) / L"com.tavrin.app";
    ::CoTaskMemFree(folder);
    if (!dir.empty()) (void)make_private_dir(dir);
    return dir;
}

// The folder keeps the access list it inherits: under the user's Local AppData that is the
// user's own (with the system and administrators), which is what makes it private here.
result<void> make_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::CreateDirectoryW(dir.c_str(), nullptr)) return {};
    const DWORD code = ::GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return fail(cannot_create(dir, code));
    // A junction or link in the folder's place would send our files elsewhere.
    const DWORD kind = ::GetFileAttributesW(dir.c_str());
    if (kind == INVALID_FILE_ATTRIBUTES || !(kind & FILE_ATTRIBUTE_DIRECTORY) || (kind & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail(cannot_create(dir, ERROR_DIRECTORY));
    return {};
}

}  // namespace tavrin::paths
