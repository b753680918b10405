/*
 * Tells the updater which system, processor and package kind it was built for, and where its own
 * executable lies.
 */
#include "config/app_config.hpp"
#include "updater/platform.hpp"

namespace tavrin::updater {

platform current_platform() {
#if defined(__x86_64__)
    const char* arch = "x86_64";
#elif defined(__aarch64__)
    const char* arch = "aarch64";
#elif defined(__i386__)
    const char* arch = "i686";
#elif defined(__arm__)
    const char* arch = "armv7";
#else
#error "unknown processor: name it for the update targets"
#endif
    return {"linux", arch, std::string(config::package_kind)};
}

// Follows the kernel's link to the running program; an empty path means the link could not be
// read.
std::filesystem::path running_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

}  // namespace tavrin::updater
