#pragma once
// Relaunching the program: a new process of the same executable with the same arguments,
// which waits until this one has ended.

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

// Starts the new process; the caller then ends this one. The new process waits until this
// one has ended (see spawn_successor).
result<void> spawn_again();

// Starts `path` with `args` as this process's successor: it inherits the read end of a
// pipe whose write end only this process holds, and learns its number from the private
// environment variable TAVRIN_PREDECESSOR_FD. The pipe reaches end of file when this
// process has ended, whatever way it ends; until then it still holds the profile, the log
// and the cookie file. Windows: the successor inherits a handle to this process instead
// (variable TAVRIN_PREDECESSOR_HANDLE), signalled when it has ended; the command line is
// quoted for the C runtime.
result<void> spawn_successor(const std::string& path, const std::vector<std::string>& args);

// When this process was started as a successor, blocks until its predecessor has ended.
// Call first in main, before anything opens the profile, the log or the cookie file, and
// before any thread starts (it edits the environment).
void await_predecessor();

}  // namespace tavrin::process
