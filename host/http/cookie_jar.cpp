#include "http/cookie_jar.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace tavrin::http {
namespace {

// More than any real jar; a larger file is not ours to read.
constexpr off_t max_file_size = 16 << 20;

class file_descriptor {
  public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now, reporting a failed close (the last chance to see a failed write).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

std::string os_error() { return std::strerror(errno); }

// The file's text, or nothing when it is missing, not a regular file, a symbolic link
// (someone else could point it anywhere) or larger than a jar can be.
std::string read_own_file(const std::filesystem::path& file) {
    const file_descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > max_file_size)
        return {};
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

result<std::unique_ptr<cookie_jar>> cookie_jar::open(std::filesystem::path file) {
    std::unique_ptr<cookie_jar> jar(new cookie_jar());
    jar->file_ = std::move(file);
    std::error_code ec;
    if (jar->file_.has_parent_path()) std::filesystem::create_directories(jar->file_.parent_path(), ec);
    if (ec) return fail("cannot create the folder of " + jar->file_.string() + ": " + ec.message());

    jar->share_.reset(curl_share_init());
    jar->reader_.reset(curl_easy_init());
    if (!jar->share_ || !jar->reader_) return fail("out of memory");
    CURLSH* sh = jar->share_.get();
    curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, &cookie_jar::lock);
    curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, &cookie_jar::unlock);
    curl_share_setopt(sh, CURLSHOPT_USERDATA, jar.get());
    if (curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        return fail("libcurl cannot share cookies");

    CURL* h = jar->reader_.get();
    curl_easy_setopt(h, CURLOPT_SHARE, sh);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    // Read by us rather than by libcurl, which would follow a link. One cookie a line;
    // libcurl skips lines it cannot read.
    const std::string text = read_own_file(jar->file_);
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && (line.front() != '#' || line.starts_with("#HttpOnly_")))
            curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    }
    return jar;
}

cookie_jar::~cookie_jar() {
    if (reader_) (void)save();
}

result<void> cookie_jar::save() {
    curl_slist* raw = nullptr;
    if (curl_easy_getinfo(reader_.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return fail("cannot list the cookies");
    const slist_ptr cookies(raw);
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const curl_slist* line = cookies.get(); line; line = line->next) text.append(line->data).push_back('\n');

    // A fresh file of our own beside the jar, created private (0600) and exclusively, so
    // that no other process (another instance, a program being restarted) shares its name
    // and no link placed there beforehand is followed. The rename then replaces the jar's
    // name itself, a link included, never a file a link points to.
    std::string temp = file_.string() + ".XXXXXX";
    file_descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return fail("cannot create a file beside " + file_.string() + ": " + os_error());
    const bool written = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written) {
        const std::string why = os_error();
        ::unlink(temp.c_str());
        return fail("cannot write " + temp + ": " + why);
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        const std::string why = os_error();
        ::unlink(temp.c_str());
        return fail("cannot replace " + file_.string() + ": " + why);
    }
    return {};
}

void cookie_jar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).lock();
}

void cookie_jar::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).unlock();
}

}  // namespace tavrin::http
