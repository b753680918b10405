/*
 * Keeps the start-up invocation in one static that remember_invocation fills and the other
 * functions read; before that call, the path and arguments are empty.
 */
#include "process/restart.hpp"

#include "process/invocation.hpp"

namespace tavrin::process {
namespace {

invocation& remembered() {
    static invocation started_as;
    return started_as;
}

}  // namespace

void remember_invocation(int argc, char** argv) { remembered() = read_invocation(argc, argv); }

const std::vector<std::string>& arguments() { return remembered().arguments; }
const std::string& executable_path() { return remembered().path; }

result<void> spawn_again() { return spawn_successor(remembered().path, remembered().arguments); }

}  // namespace tavrin::process
