/*
 * Builds the program path and the single argument text for starting an installer, without running
 * anything. Both builders collect ready-quoted parts in order and let `join` put spaces between
 * them.
 */
#include "updater/installer_command.hpp"

#include <vector>

#include "core/command_line.hpp"

namespace tavrin::updater {
namespace {

// Adds no quotes, so a part containing spaces must arrive already quoted. An empty part would
// still add a separator.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

}  // namespace

command_line msi_command(std::string_view package, const std::optional<std::string>& systemroot,
                         install_mode mode, std::span<const std::string> installer_args,
                         std::span<const std::string> program_args) {
    const char* mode_arg = mode == install_mode::passive ? "/passive"
                           : mode == install_mode::quiet ? "/quiet"
                                                         : "/qb+";
    std::vector<std::string> parts = {"/i", "\"" + std::string(package) + "\"", mode_arg,
                                      "/promptrestart", "AUTOLAUNCHAPP=True"};
    // Configured arguments go in as they are, without quoting or escaping.
    parts.insert(parts.end(), installer_args.begin(), installer_args.end());
    // Inside a quoted property value Windows Installer reads a doubled quote as one.
    std::string relaunch;
    // For example, --from-update "C:\Mes docs\a b" becomes --from-update ""C:\Mes docs\a b"", so
    // the inner quotes do not end the property value.
    for (char c : tavrin::command_line::join_arguments(program_args)) {
        relaunch += c;
        if (c == '"') relaunch += c;
    }
    parts.push_back("LAUNCHAPPARGS=\"" + relaunch + "\"");
    return {systemroot ? *systemroot + "\\System32\\msiexec.exe" : "msiexec.exe", join(parts)};
}

command_line setup_command(std::string_view setup, install_mode mode,
                           std::span<const std::string> installer_args,
                           std::span<const std::string> program_args) {
    std::vector<std::string> parts;
    // basic_ui matches neither test, so its command line starts directly at /UPDATE.
    if (mode == install_mode::passive) parts = {"/P", "/R"};
    if (mode == install_mode::quiet) parts = {"/S", "/R"};
    parts.push_back("/UPDATE");
    parts.push_back("/ARGS");
    // Skipping the empty case avoids a stray space after /ARGS.
    if (!program_args.empty()) parts.push_back(tavrin::command_line::join_arguments(program_args));
    parts.insert(parts.end(), installer_args.begin(), installer_args.end());
    return {std::string(setup), join(parts)};
}

}  // namespace tavrin::updater
