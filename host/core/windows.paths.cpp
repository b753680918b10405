#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "core/paths.hpp"
#include "core/windows.wide.hpp"

namespace tavrin::paths {
namespace {

std::string cannot_create(const std::filesystem::path& dir, DWORD code) {
    return "cannot create the folder " + wide::to_utf8(dir.native()).value_or("?") + ": Windows error code " +
           std::to_string(code);
}

// The token's user, or the owner it gives what it creates (the Administrators group for an
// elevated administrator), owns `dir`.
bool owned_by_this_user(const std::filesystem::path& dir) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(dir.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    HANDLE token = nullptr;
    bool mine = false;
    if (owner && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (const auto kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            ::GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<unsigned char> buffer(size);
            if (size == 0 || !::GetTokenInformation(token, kind, buffer.data(), size, &size)) continue;
            const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                               : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
            if (::EqualSid(owner, sid)) mine = true;
        }
        ::CloseHandle(token);
    }
    ::LocalFree(descriptor);
    return mine;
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

result<std::filesystem::path> prepare_user_data_dir() {
    const auto dir = user_data_dir();
    if (dir.empty()) return fail("the Local AppData folder cannot be found");
    if (auto made = make_private_dir(dir); !made) return made.take_error();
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
    if (!owned_by_this_user(dir))
        return fail("the folder " + wide::to_utf8(dir.native()).value_or("?") +
                    " belongs to another user: it cannot hold this program's data");
    return {};
}

}  // namespace tavrin::paths
