#pragma once
// Starting an update installer on Windows. Windows only.

#include "core/result.hpp"
#include "updater/installer_command.hpp"

namespace tavrin::updater {

// Through the shell's "open" verb, window shown: the shell asks for elevation when the
// installer needs it. Does not wait for the installer.
result<void> start_installer(const command_line& command);

}  // namespace tavrin::updater
