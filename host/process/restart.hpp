#pragma once
// Relaunching the program: a new process of the same executable with the same arguments,
// then this one ends.

#include <string>
#include <vector>

#include "core/result.hpp"

namespace tavrin::process {

// Call once at start-up, before anything can replace the executable on disk: the path is
// read then, so that a restart after an update starts the new file at the same place.
void remember_invocation(int argc, char** argv);

// The program's own arguments (without the executable), as remembered at start-up.
const std::vector<std::string>& arguments();
const std::string& executable_path();

// Starts the new process; the caller then ends this one.
result<void> spawn_again();

}  // namespace tavrin::process
