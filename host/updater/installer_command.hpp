#pragma once
// The command lines that start a Windows update installer. Built portably so they can be
// tested anywhere; only the Windows host runs them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::updater {

enum class install_mode { passive, quiet, basic_ui };

struct command_line {
    std::string program;
    std::string arguments;  // one text, as the shell's "open" verb takes it
};

// msiexec from SYSTEMROOT (plain "msiexec.exe" without it), installing `package` and
// relaunching the program with `program_args` once done.
command_line msi_command(std::string_view package, const std::optional<std::string>& systemroot,
                         install_mode mode, std::span<const std::string> installer_args,
                         std::span<const std::string> program_args);

// A setup program updating in place and relaunching with `program_args`.
command_line setup_command(std::string_view setup, install_mode mode,
                           std::span<const std::string> installer_args,
                           std::span<const std::string> program_args);

}  // namespace tavrin::updater
