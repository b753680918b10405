#include "http/cookie_jar.hpp"

#include <fstream>
#include <system_error>

namespace tavrin::http {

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
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, jar->file_.c_str());
    // A missing file is an empty jar; libcurl skips lines it cannot read.
    curl_easy_setopt(h, CURLOPT_COOKIELIST, "RELOAD");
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

    // The file is made private before any cookie is written into it.
    const auto temp = std::filesystem::path(file_).concat(".tmp");
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::error_code ec;
    std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    if (!out || ec) return fail("cannot write " + temp.string());
    out << "# Netscape HTTP Cookie File\n";
    for (const curl_slist* line = cookies.get(); line; line = line->next) out << line->data << '\n';
    out.close();
    if (!out) return fail("cannot write " + temp.string());
    std::filesystem::rename(temp, file_, ec);
    if (ec) return fail("cannot replace " + file_.string() + ": " + ec.message());
    return {};
}

void cookie_jar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).lock();
}

void cookie_jar::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).unlock();
}

}  // namespace tavrin::http
