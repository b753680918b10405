/*
 * Creates a folder under a random name in the temporary directory, trying another name when one is
 * taken.
 */
#include <windows.h>

#include <random>

#include "core/windows.wide.hpp"
#include "updater/windows.temp_folder.hpp"

namespace tavrin::updater {

result<std::filesystem::path> new_temp_folder(std::wstring_view prefix) {
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) return fail("no temporary folder: " + ec.message());
    std::random_device random;
    // This starting value lets the first attempt run. Afterwards only a name collision retries, up
    // to 16 attempts; another error, such as denied access, ends the loop at once.
    DWORD code = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 16 && code == ERROR_ALREADY_EXISTS; ++attempt) {
        const auto folder = temp / (std::wstring(prefix) + std::to_wstring(random()));
        if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        code = ::GetLastError();
    }
    return fail("cannot create a folder in " + wide::to_utf8(temp.native()).value_or("?") + ": Windows error code " +
                std::to_string(code));
}

}  // namespace tavrin::updater
