#pragma once
// The one cookie jar of all the bridge's requests: a libcurl share handle holding the
// cookies, loaded from a file at start and written back to it on request. Cookies can be
// session credentials, so the file is readable by its owner only, and a symbolic link in
// its place is neither read nor written through.

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "http/curl_ptr.hpp"

namespace tavrin::http {

class cookie_jar {
  public:
    // Loads `file` when it is a regular file (not a link); creates its folder when missing.
    static result<std::unique_ptr<cookie_jar>> open(std::filesystem::path file);
    ~cookie_jar();
    cookie_jar(const cookie_jar&) = delete;
    cookie_jar& operator=(const cookie_jar&) = delete;

    // Attach to every easy handle (CURLOPT_SHARE).
    [[nodiscard]] CURLSH* share() const { return share_.get(); }

    // Writes the whole jar to a new private file with a unique name beside `file`, then
    // renames it over `file`. One caller at a time.
    result<void> save();

  private:
    cookie_jar() = default;
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);

    std::filesystem::path file_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    share_ptr share_;
    easy_ptr reader_;  // bound to the share: loads the file, lists the cookies
};

}  // namespace tavrin::http
