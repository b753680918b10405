#pragma once
// The HTTP allow-list: the origins the HTTP bridge may reach. An origin admits every URL
// with the same scheme, the same host and the same port (the scheme's default port when
// none is written), whatever its path, query or fragment. There are no deny rules.
// A scope can also be narrowed to folders of its origins (the updater's redirects stay
// in the maker's download folder).
//
// URLs are parsed with libcurl's own parser, and the text handed to libcurl is the one it
// produced: what is checked is exactly what is fetched.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tavrin::http {

struct url_parts {
    std::string scheme;  // lower case
    std::string host;    // lower case; IPv6 in brackets
    long port = 0;       // explicit or the scheme's default
    std::string normalized;
    std::string path;  // as written (percent-encoded), dot segments removed
};

// Any thread. Fails with libcurl's description of what is wrong with the text.
result<url_parts> parse_url(std::string_view url);
// `reference` (a redirect's Location) read relative to `base`, as libcurl follows it.
result<url_parts> resolve_url(std::string_view base, std::string_view reference);

class url_scope {
  public:
    // Each entry is a URL whose scheme, host and port make the origin; its path is ignored.
    static result<url_scope> from_origins(const std::vector<std::string>& origins);
    // Each entry is a URL whose path, ending in "/", is a folder: the scope admits the URLs
    // of the entry's origin inside that folder. A path that a server could read as leaving
    // it (an encoded dot, slash or backslash) is not admitted.
    static result<url_scope> from_folders(const std::vector<std::string>& folders);
    // The three service origins the build was configured with.
    static result<url_scope> deployment();

    [[nodiscard]] bool allows(const url_parts& url) const;

  private:
    std::vector<url_parts> origins_;
    bool folders_ = false;  // origins_ paths are folders to stay in
};

}  // namespace tavrin::http
