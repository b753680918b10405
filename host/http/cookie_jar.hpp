#pragma once
// The one cookie jar of all the bridge's requests: a libcurl share handle holding the
// cookies, loaded from a file at start and written back to it. Cookies can be session
// credentials, so the file is readable by its owner only, and a symbolic link in its place
// is neither read nor written through.
//
// The jar is held within cookie_limits (the oldest cookies go first) and written by a
// thread of its own, at most once per save interval and once more when the jar closes:
// answers on the HTTP engine's thread never wait for the disk. Its file is read up to a
// bound; a larger one gives the cookies that fit.

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "core/result.hpp"
#include "http/cookie_ages.hpp"
#include "http/curl_ptr.hpp"

namespace tavrin::http {

inline constexpr std::uint64_t max_cookie_file_bytes = 16 << 20;
inline constexpr std::chrono::milliseconds cookie_save_interval = std::chrono::seconds(5);

class cookie_jar {
  public:
    struct options {
        cookie_limits limits;
        std::chrono::milliseconds save_interval = cookie_save_interval;
        std::uint64_t max_file_bytes = max_cookie_file_bytes;
    };

    // Loads `file` when it is a regular file (not a link); creates its folder when missing.
    static result<std::unique_ptr<cookie_jar>> open(std::filesystem::path file, options opts);
    static result<std::unique_ptr<cookie_jar>> open(std::filesystem::path file);
    // Stops the saving thread, then writes the jar if it changed since it was last written.
    ~cookie_jar();
    cookie_jar(const cookie_jar&) = delete;
    cookie_jar& operator=(const cookie_jar&) = delete;

    // Attach to every easy handle (CURLOPT_SHARE).
    [[nodiscard]] CURLSH* share() const { return share_.get(); }

    // Any thread; returns at once. The jar has changed: the saving thread writes it, as
    // soon as the save interval since the last write allows.
    void changed();

    // Brings the jar within its limits, then writes it whole to a new private file with a
    // unique name beside `file` and renames that over `file`. Any thread.
    result<void> save();

  private:
    explicit cookie_jar(options opts) : options_(opts) {}
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);
    void load();
    void save_when_due();

    options options_;
    std::filesystem::path file_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    share_ptr share_;
    std::mutex reader_lock_;  // one thread at a time uses reader_ and ages_
    easy_ptr reader_;         // bound to the share: loads the file, lists the cookies
    cookie_ages ages_;

    std::mutex state_lock_;
    std::condition_variable wake_;
    bool dirty_ = false;
    bool stopping_ = false;
    std::thread saver_;  // last: started once everything it uses exists
};

}  // namespace tavrin::http
