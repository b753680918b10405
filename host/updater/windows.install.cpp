#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <fstream>

#include "core/windows.wide.hpp"
#include "log/log.hpp"
#include "updater/installer_kind.hpp"
#include "updater/platform.hpp"
#include "updater/windows.start_installer.hpp"
#include "updater/windows.temp_folder.hpp"
#include "updater/zip_package.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

struct prepared {
    fs::path file;
    installer kind;
};

std::string utf8(const fs::path& p) { return wide::to_utf8(p.native()).value_or(""); }

result<prepared> installer_in_archive(std::span<const std::uint8_t> package, const fs::path& folder) {
    auto files = extract_zip(package, folder);
    if (!files) return files.take_error();
    std::vector<std::string> names;
    for (const auto& f : *files) names.push_back(wide::to_utf8(f.lexically_relative(folder).generic_wstring()).value_or(""));
    const auto entry = installer_entry(names);
    if (!entry) return fail("the update archive must hold exactly one .msi or .exe file");
    return prepared{(folder / fs::path(*wide::from_utf8(*entry))).make_preferred(), installer_of_entry(*entry)};
}

result<prepared> installer_file(std::span<const std::uint8_t> package, const fs::path& folder) {
    const auto kind = installer_kind(package);
    if (!kind) return fail("the update package is not a Windows installer");
    const fs::path file = folder / (*kind == installer::msi ? L"TAVRIN-update.msi" : L"TAVRIN-update-setup.exe");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    out.close();
    if (!out) return fail("cannot write " + utf8(file));
    return prepared{file, *kind};
}

std::optional<std::string> system_root() {
    wchar_t value[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(L"SYSTEMROOT", value, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::nullopt;
    return wide::to_utf8(std::wstring_view(value, n));
}

// The arguments this program was started with, to start it again with them.
std::vector<std::string> program_arguments() {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv && i < count; ++i) args.push_back(wide::to_utf8(argv[i]).value_or(""));
    ::LocalFree(argv);
    return args;
}

}  // namespace

// The installer replaces the program and starts it again: this process only hands over.
// A package that cannot be prepared is refused; once it is ready the process ends, whether
// or not the shell could start the installer.
result<void> install_package(std::span<const std::uint8_t> package, const fs::path&) {
    // The folder stays after the process ends: the installer runs from it.
    auto folder = new_temp_folder(L"tavrin-update-");
    if (!folder) return folder.take_error();
    auto ready = is_zip(package) ? installer_in_archive(package, *folder) : installer_file(package, *folder);
    if (!ready) return ready.take_error();
    const std::string file = utf8(ready->file);
    const auto args = program_arguments();
    const auto command = ready->kind == installer::msi
                             ? msi_command(file, system_root(), install_mode::passive, {}, args)
                             : setup_command(file, install_mode::passive, {}, args);
    if (auto started = start_installer(command); !started)
        log::error("updater", "the installer could not be started: " + started.message());
    else
        log::info("updater", "the installer " + file + " is started; the program ends");
    ::ExitProcess(0);
}

}  // namespace tavrin::updater
