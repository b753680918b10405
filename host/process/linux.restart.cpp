#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "process/restart.hpp"

extern char** environ;

namespace tavrin::process {
namespace {

std::string& stored_path() {
    static std::string path;
    return path;
}
std::vector<std::string>& stored_arguments() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

void remember_invocation(int argc, char** argv) {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    stored_path() = ec ? std::string(argv[0]) : path.string();
    stored_arguments().assign(argv + 1, argv + argc);
}

const std::vector<std::string>& arguments() { return stored_arguments(); }
const std::string& executable_path() { return stored_path(); }

result<void> spawn_again() {
    std::vector<char*> argv;
    argv.push_back(stored_path().data());
    for (auto& a : stored_arguments()) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, stored_path().c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return fail("could not restart " + stored_path() + ": " + std::strerror(rc));
    return {};
}

}  // namespace tavrin::process
