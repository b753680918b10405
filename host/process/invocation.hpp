#pragma once
// What the program was started as, read the platform's way.

#include <string>
#include <vector>

namespace tavrin::process {

struct invocation {
    std::string path;                    // the executable, as the system names it now
    std::vector<std::string> arguments;  // without the executable
};

invocation read_invocation(int argc, char** argv);

}  // namespace tavrin::process
