/*
 * Writes a module embedded in the executable to a new folder and removes that folder when its
 * owner is destroyed. install prepares the parent, clears out stale entries, makes the folder and
 * writes the file, and the object it returns owns the folder. The pid in the folder's name lets a
 * later install tell a running program's folder from an abandoned one.
 */
#include "platform/linux.page_module.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/paths.hpp"

extern "C" const std::uint8_t tavrin_page_module_start[];
extern "C" const std::uint8_t tavrin_page_module_end[];

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* module_name = "tavrin-page-bridge.so";
// "run-<pid>-XXXXXX": the process that made the folder, for the clean-up of stale ones.
constexpr const char* folder_prefix = "run-";

std::span<const std::uint8_t> module_image() {
    return {tavrin_page_module_start, static_cast<std::size_t>(tavrin_page_module_end - tavrin_page_module_start)};
}

// The process a folder was made by, or 0 when the name is not one of ours.
pid_t maker_of(const std::string& name) {
    if (!name.starts_with(folder_prefix)) return 0;
    const auto digits = name.substr(std::strlen(folder_prefix));
    const auto end = digits.find('-');
    // At most nine digits, so the number built below stays within a 32-bit int: 999999999 fits,
    // ten digits might not. In "run-4711-AbCdEf" the dash is found at 4 and the result is 4711.
    if (end == 0 || end == std::string::npos || end > 9) return 0;
    pid_t pid = 0;
    for (char c : digits.substr(0, end)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Folders of programs that are gone, and anything else that is not a live program's folder
// (including modules the earlier layout, one folder per content, left behind).
void remove_stale(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = maker_of(it->path().filename().string());
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
        // may not be signalled by us. Our own pid counts as live, so a second install keeps the
        // first one's folder.
        if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM)) continue;
        // A separate code, so that a failed removal does not end the loop, which stops on ec.
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

result<void> write_module(const fs::path& file) {
    const auto image = module_image();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return fail("the page module cannot be written to " + file.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return fail("the page module cannot be written to " + file.string() + ": " + reason);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return fail("the page module cannot be written to " + file.string());
    return {};
}

}  // namespace

result<page_module> page_module::install(const fs::path& parent) {
    if (auto made = paths::make_private_dir(parent); !made) return made.take_error();
    remove_stale(parent);
    std::string pattern = (parent / (folder_prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return fail("the page module's folder cannot be created: " + std::string(std::strerror(errno)));
    // Owns the folder before the write, so a failed write removes it on return.
    page_module installed{fs::path(pattern)};
    if (auto written = write_module(installed.folder_ / module_name); !written) return written.take_error();
    return installed;
}

// A moved-from path may keep its value, so it is cleared; otherwise both destructors would remove
// the folder.
page_module::page_module(page_module&& other) noexcept : folder_(std::move(other.folder_)) { other.folder_.clear(); }

page_module::~page_module() {
    if (folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace tavrin::platform
