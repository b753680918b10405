#pragma once
// What the updater needs to know about the machine and the running program.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tavrin::updater {

struct platform {
    std::string os;    // "linux", "windows"
    std::string arch;  // "x86_64", "aarch64", ...
    std::string kind;  // the package kind this build was made into: "appimage", "msi", ...
};

platform current_platform();

// The program file as it was when the process started. Read once at start-up: after an
// update replaces the file, the process's own link names a deleted file.
std::filesystem::path running_executable();

// Refuses a package this platform would not install. Linux: a program file for this
// machine (ELF of its class, byte order and processor) or a ZIP archive holding exactly one
// file named as the program. Windows: a Windows Installer package or an x86-64 setup
// program, or a ZIP archive holding exactly one .msi or .exe file.
result<void> check_package_kind(std::span<const std::uint8_t> package);

// Puts a verified package in place of `program` (a program file, or a ZIP archive holding
// it). Answers when the new program is in place; a failure leaves `program` untouched.
// Windows: starts the installer the package is or holds (msiexec for a Windows Installer
// package, the setup program itself otherwise, both passive and relaunching the program)
// and ends the process; only a package that cannot be prepared is answered, as a failure.
result<void> install_package(std::span<const std::uint8_t> package,
                             const std::filesystem::path& program);

}  // namespace tavrin::updater
