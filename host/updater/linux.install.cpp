/*
 * Replaces the running program's file with the one in an update package. install_package stages
 * the new file in a private folder beside the program, either written directly or extracted from a
 * ZIP archive, then sets its mode, flushes it and renames it over the program. Each failure before
 * the rename returns early and leaves the old program in place, while the folder's destructor
 * clears up.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "updater/platform.hpp"
#include "updater/zip_package.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

// Serves both as the name of the staged file and as the name looked for inside an archive.
constexpr auto program_name = "tavrin";

std::string os_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Removes the private folder whatever happens; after a successful rename only leftovers
// of an archive remain in it.
class private_folder {
  public:
    // mkdtemp fills in the XXXXXX in place, so `pattern` holds the real folder name afterwards.
    // The folder is open to its owner only.
    static result<private_folder> create_next_to(const fs::path& file) {
        std::string pattern = (file.parent_path() / ".tavrin-update-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return fail(os_error("cannot create a folder next to " + file.string()));
        return private_folder(pattern);
    }
    // Empties the source's path so that its destructor removes nothing; otherwise moving the
    // object into the result would delete the folder at once.
    private_folder(private_folder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    ~private_folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    explicit private_folder(fs::path p) : path_(std::move(p)) {}
    fs::path path_;
};

result<void> write_file(const fs::path& to, std::span<const std::uint8_t> bytes) {
    // O_EXCL makes this fail if the file already exists instead of writing into it.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) return fail(os_error("cannot create " + to.string()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the bytes, so the loop goes on from `done`; a call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return fail(os_error("cannot write " + to.string()));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return {};
}

// On disk before it takes the program's name, so a crash never leaves a truncated program.
result<void> make_ready(const fs::path& staged) {
    const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error("cannot open " + staged.string()));
    // fchmod is not subject to the umask, so the program ends up with exactly 0755.
    const bool ok = ::fchmod(fd, 0755) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return fail(os_error("cannot prepare " + staged.string()));
    return {};
}

result<fs::path> program_in_archive(std::span<const std::uint8_t> package, const fs::path& folder) {
    auto files = extract_zip(package, folder);
    if (!files) return files.take_error();
    std::vector<fs::path> found;
    // Compares only the last part of the path, so TAVRIN/tavrin matches at any depth. With
    // a/tavrin and b/tavrin there is no telling which one is meant, and the archive is refused.
    for (const auto& f : *files)
        if (f.filename() == program_name) found.push_back(f);
    if (found.size() != 1)
        return fail("the update archive must hold exactly one file named " +
                    std::string(program_name));
    return found.front();
}

}  // namespace

result<void> install_package(std::span<const std::uint8_t> package, const fs::path& program) {
    if (program.empty()) return fail("the running program's file is unknown");
    // Has to stay alive until the rename below, because its destructor deletes the staged file
    // along with the folder.
    auto folder = private_folder::create_next_to(program);
    if (!folder) return folder.take_error();

    fs::path staged = folder->path() / program_name;
    if (is_zip(package)) {
        auto inner = program_in_archive(package, folder->path() / "archive");
        if (!inner) return inner.take_error();
        staged = std::move(*inner);
    } else if (auto written = write_file(staged, package); !written) {
        return written;
    }
    if (auto ready = make_ready(staged); !ready) return ready;
    // Same folder, same file system: the running program is replaced in one step, and the
    // process keeps running its old, now unnamed, file.
    if (::rename(staged.c_str(), program.c_str()) != 0)
        return fail(os_error("cannot replace " + program.string()));
    return {};
}

}  // namespace tavrin::updater
