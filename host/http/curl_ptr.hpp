#pragma once
// Owners for libcurl's C handles, so that no path through the code can leak or double-free
// one. (CURL, CURLM and CURLSH are all `void` in libcurl's default headers, hence one
// deleter type per handle kind rather than overloads.)

#include <curl/curl.h>

#include <memory>

namespace tavrin::http {

template <auto Free>
struct curl_deleter {
    template <class T>
    void operator()(T* h) const {
        Free(h);
    }
};

using easy_ptr = std::unique_ptr<CURL, curl_deleter<curl_easy_cleanup>>;
using multi_ptr = std::unique_ptr<CURLM, curl_deleter<curl_multi_cleanup>>;
using share_ptr = std::unique_ptr<CURLSH, curl_deleter<curl_share_cleanup>>;
using url_ptr = std::unique_ptr<CURLU, curl_deleter<curl_url_cleanup>>;
using slist_ptr = std::unique_ptr<curl_slist, curl_deleter<curl_slist_free_all>>;
using curl_string = std::unique_ptr<char, curl_deleter<curl_free>>;

// libcurl's process-wide set-up, counted: held by whatever uses libcurl from a thread.
class curl_library {
  public:
    curl_library() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~curl_library() {
        if (ok_) curl_global_cleanup();
    }
    curl_library(const curl_library&) = delete;
    curl_library& operator=(const curl_library&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }

  private:
    bool ok_;
};

}  // namespace tavrin::http
