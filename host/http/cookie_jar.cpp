/*
 * Keeps cookies in a libcurl share handle and moves them between memory and a Netscape-format text
 * file. Opening builds the share, binds a private easy handle to it and feeds the file in line by
 * line through that handle. Saving lists the cookies through the same handle and replaces the
 * whole file, and destroying an opened jar saves once more.
 */
#include "http/cookie_jar.hpp"

#include <string_view>
#include <system_error>
#include <utility>

#include "core/utf8_path.hpp"
#include "http/cookie_file.hpp"

namespace tavrin::http {
namespace {

// More than any real jar; a larger file is not ours to read.
constexpr std::uint64_t max_file_size = 16 << 20;

}  // namespace

result<std::unique_ptr<cookie_jar>> cookie_jar::open(std::filesystem::path file) {
    std::unique_ptr<cookie_jar> jar(new cookie_jar());
    jar->file_ = std::move(file);
    std::error_code ec;
    // A bare file name has no folder to make, and an existing folder is not an error.
    if (jar->file_.has_parent_path()) std::filesystem::create_directories(jar->file_.parent_path(), ec);
    if (ec) return fail("cannot create the folder of " + utf8_path(jar->file_) + ": " + ec.message());

    jar->share_.reset(curl_share_init());
    jar->reader_.reset(curl_easy_init());
    if (!jar->share_ || !jar->reader_) return fail("out of memory");
    CURLSH* sh = jar->share_.get();
    curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, &cookie_jar::lock);
    curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, &cookie_jar::unlock);
    // The callbacks get this address back, so the jar must stay where it is while the share lives.
    curl_share_setopt(sh, CURLSHOPT_USERDATA, jar.get());
    if (curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        return fail("libcurl cannot share cookies");

    CURL* h = jar->reader_.get();
    curl_easy_setopt(h, CURLOPT_SHARE, sh);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    // Read by us rather than by libcurl, which would follow a link. One cookie a line;
    // libcurl skips lines it cannot read.
    const std::string text = cookie_file::read(jar->file_, max_file_size);
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // Copied because libcurl needs a terminating NUL, which a view into the text lacks.
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // The format marks HttpOnly cookies with this prefix, so skipping every "#" line would
        // lose them.
        if (!line.empty() && (line.front() != '#' || line.starts_with("#HttpOnly_")))
            curl_easy_setopt(h, CURLOPT_COOKIELIST, line.c_str());
    }
    return jar;
}

cookie_jar::~cookie_jar() {
    // Without a reader there is nothing to list. A failure is dropped, as a destructor cannot
    // report it.
    if (reader_) (void)save();
}

result<void> cookie_jar::save() {
    curl_slist* raw = nullptr;
    if (curl_easy_getinfo(reader_.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return fail("cannot list the cookies");
    // Owns the list from here on. An empty jar gives null, and the file then holds just the header
    // line.
    const slist_ptr cookies(raw);
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const curl_slist* line = cookies.get(); line; line = line->next) text.append(line->data).push_back('\n');
    return cookie_file::replace(file_, text);
}

void cookie_jar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // `data` names the kind of shared data and picks that kind's own mutex.
    static_cast<cookie_jar*>(self)->locks_.at(data).lock();
}

void cookie_jar::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).unlock();
}

}  // namespace tavrin::http
