#pragma once

#include <functional>

#include "bridge/registry.hpp"

namespace tavrin::process {

// plugin:process|restart relaunches the program and ends this process through `quit`;
// plugin:process|exit is known but never offered to the page.
void register_commands(bridge::registry& commands, std::function<void()> quit);

}  // namespace tavrin::process
