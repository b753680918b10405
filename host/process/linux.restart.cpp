#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "process/invocation.hpp"
#include "process/restart.hpp"

extern char** environ;

namespace tavrin::process {
namespace {

constexpr std::string_view handover_variable = "TAVRIN_PREDECESSOR_FD";

// This process's environment without any handover of its own, plus `extra`.
std::vector<char*> environment_with(std::string& extra) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!(entry.starts_with(handover_variable) && entry.size() > handover_variable.size() &&
              entry[handover_variable.size()] == '='))
            env.push_back(*e);
    }
    env.push_back(extra.data());
    env.push_back(nullptr);
    return env;
}

}  // namespace

invocation read_invocation(int argc, char** argv) {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return {ec ? std::string(argv[0]) : path.string(), {argv + 1, argv + argc}};
}

result<void> spawn_successor(const std::string& path, const std::vector<std::string>& args) {
    // Both ends close on exec: no other program this process starts holds them. The
    // successor gets its end through the spawn's dup2 onto itself, which clears that flag.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail("could not restart " + path + ": " + std::strerror(errno));
    std::string handover = std::string(handover_variable) + "=" + std::to_string(ends[0]);
    auto env = environment_with(handover);
    std::vector<std::string> owned_args(args);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : owned_args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], ends[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (rc != 0) {
        ::close(ends[1]);
        return fail("could not restart " + path + ": " + std::strerror(rc));
    }
    // ends[1] stays open, unused, until this process ends: that end is the signal.
    return {};
}

void await_predecessor() {
    const std::string name(handover_variable);
    const char* value = std::getenv(name.c_str());
    if (!value) return;
    const std::string text(value);
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // Our own children (web processes, a later restart) are not successors.
    ::unsetenv(name.c_str());
    struct stat info {};
    if (error != std::errc() || end != text.data() + text.size() || fd <= STDERR_FILENO ||
        ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Nothing is ever written: the read ends at end of file, when the predecessor is gone.
    for (char byte; ;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    ::close(fd);
}

}  // namespace tavrin::process
