#pragma once

#include <functional>

#include "bridge/registry.hpp"

namespace tavrin::process {

// plugin:process|restart relaunches the program and ends this process through `quit`;
// plugin:process|exit is known but refused to the page.
bridge::command_rows command_rows(std::function<void()> quit);

}  // namespace tavrin::process
