#pragma once
// What a Windows update package holds: a Windows Installer package or a setup program,
// told apart by content (a package that is not a ZIP archive) or by file name (an entry of
// a ZIP archive). Built portably so it can be tested anywhere; only the Windows host
// installs them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrin::updater {

enum class installer { msi, setup };

// A Windows Installer package is an OLE compound file; a setup program is a PE program
// for x86-64. Anything else is nullopt.
std::optional<installer> installer_kind(std::span<const std::uint8_t> bytes);

// The one entry of an archive whose name ends in ".msi" or ".exe" (any case), or nullopt
// when there is none or more than one.
std::optional<std::string> installer_entry(const std::vector<std::string>& names);

// By extension, as installer_entry found it.
installer installer_of_entry(const std::string& name);

}  // namespace tavrin::updater
