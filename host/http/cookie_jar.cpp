/*
 * Keeps the cookies in a libcurl share and mirrors them to a file. Opening sets up the share and
 * its locks, loads the file through reader_, then starts the saving thread. A call to changed()
 * only sets a flag and wakes that thread, which lists the cookies through reader_, has ages_ trim
 * them and replaces the file. state_lock_ guards the flags and is let go during a save;
 * reader_lock_ guards the listing, the ages and the write.
 */
#include "http/cookie_jar.hpp"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/utf8_path.hpp"
#include "http/cookie_file.hpp"

namespace tavrin::http {

result<std::unique_ptr<cookie_jar>> cookie_jar::open(std::filesystem::path file, options opts) {
    std::unique_ptr<cookie_jar> jar(new cookie_jar(opts));
    jar->file_ = std::move(file);
    std::error_code ec;
    if (jar->file_.has_parent_path()) std::filesystem::create_directories(jar->file_.parent_path(), ec);
    if (ec) return fail("cannot create the folder of " + utf8_path(jar->file_) + ": " + ec.message());

    jar->share_.reset(curl_share_init());
    jar->reader_.reset(curl_easy_init());
    if (!jar->share_ || !jar->reader_) return fail("out of memory");
    CURLSH* sh = jar->share_.get();
    curl_share_setopt(sh, CURLSHOPT_LOCKFUNC, &cookie_jar::lock);
    curl_share_setopt(sh, CURLSHOPT_UNLOCKFUNC, &cookie_jar::unlock);
    // The callbacks get this address back, so the jar must stay where it is; moving the unique_ptr
    // does not move it.
    curl_share_setopt(sh, CURLSHOPT_USERDATA, jar.get());
    if (curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        return fail("libcurl cannot share cookies");

    CURL* h = jar->reader_.get();
    curl_easy_setopt(h, CURLOPT_SHARE, sh);
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    // Loading takes no reader_lock_, so it has to come before the saving thread starts.
    jar->load();
    jar->saver_ = std::thread([raw = jar.get()] { raw->save_when_due(); });
    return jar;
}

// Read by us rather than by libcurl, which would follow a link. One cookie a line, oldest
// first; a file cut at the bound loses its last, partial line. The limits apply from the
// start: the ages are learnt from the file's order.
void cookie_jar::load() {
    const std::string text = cookie_file::read(file_, options_.max_file_bytes);
    std::string_view rest = text;
    std::vector<std::string> lines;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        // Below the bound the text was not cut, so a last line without a newline is whole and is
        // kept.
        if (end == std::string_view::npos && text.size() == options_.max_file_bytes) break;
        lines.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    for (const auto& line : ages_.keep(std::move(lines), options_.limits))
        curl_easy_setopt(reader_.get(), CURLOPT_COOKIELIST, line.c_str());
}

result<std::unique_ptr<cookie_jar>> cookie_jar::open(std::filesystem::path file) {
    return open(std::move(file), options{});
}

cookie_jar::~cookie_jar() {
    bool dirty = false;
    if (saver_.joinable()) {
        {
            const std::lock_guard hold(state_lock_);
            stopping_ = true;
            // A change still waiting for its interval leaves this true, and the thread quits
            // without writing it; a save already under way has cleared it, and join waits for that
            // save.
            dirty = dirty_;
        }
        wake_.notify_all();
        saver_.join();
    }
    if (dirty && reader_) (void)save();
}

void cookie_jar::changed() {
    {
        const std::lock_guard hold(state_lock_);
        dirty_ = true;
    }
    wake_.notify_all();
}

// The saving thread: waits for a change, then for the interval since its last write.
void cookie_jar::save_when_due() {
    // Set one interval back, so that the first change is written without waiting.
    auto last = std::chrono::steady_clock::now() - options_.save_interval;
    std::unique_lock hold(state_lock_);
    for (;;) {
        wake_.wait(hold, [this] { return dirty_ || stopping_; });
        if (stopping_) return;
        // Only stopping ends this wait early; further changes join the same write. At five
        // seconds, a change one second after a write waits four more, and one after eight seconds
        // does not wait.
        if (wake_.wait_until(hold, last + options_.save_interval, [this] { return stopping_; })) return;
        // Cleared before the cookies are listed: a change made during the save sets it again and
        // gets another round.
        dirty_ = false;
        hold.unlock();
        (void)save();
        last = std::chrono::steady_clock::now();
        hold.lock();
    }
}

result<void> cookie_jar::save() {
    // Held until the file is replaced, so that an older listing cannot overwrite a newer one.
    const std::lock_guard hold(reader_lock_);
    curl_slist* raw = nullptr;
    if (curl_easy_getinfo(reader_.get(), CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return fail("cannot list the cookies");
    const slist_ptr listed(raw);
    std::vector<std::string> lines;
    for (const curl_slist* line = listed.get(); line; line = line->next) lines.emplace_back(line->data);
    const std::size_t before = lines.size();
    auto kept = ages_.keep(std::move(lines), options_.limits);
    // Comparing counts is enough, since keep drops lines but does not alter them.
    if (kept.size() != before) {
        // libcurl cannot drop one cookie by its identity: the jar is filled again with the
        // ones kept, oldest first.
        curl_easy_setopt(reader_.get(), CURLOPT_COOKIELIST, "ALL");
        for (const auto& line : kept) curl_easy_setopt(reader_.get(), CURLOPT_COOKIELIST, line.c_str());
    }
    // This first line starts with "#" and has no HttpOnly prefix, so loading drops it as no
    // cookie.
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const auto& line : kept) text.append(line).push_back('\n');
    return cookie_file::replace(file_, text);
}

void cookie_jar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).lock();
}

void cookie_jar::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<cookie_jar*>(self)->locks_.at(data).unlock();
}

}  // namespace tavrin::http
