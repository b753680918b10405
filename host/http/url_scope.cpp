/*
 * Turns URL text into comparable parts with libcurl's parser and decides whether a URL lies within
 * a list of origins or folders. Scope entries and the URLs checked against them all end in
 * `parts_of`, so both sides have the same letter case, default port and removed dot segments, and
 * `allows` can compare them directly. Any parse failure comes back as a failed result.
 */
#include "http/url_scope.hpp"

#include <algorithm>
#include <cctype>
#include <deployment.hpp>

#include "http/curl_ptr.hpp"

namespace tavrin::http {
namespace {

std::string lower(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

result<std::string> get_part(CURLU* u, CURLUPart part, unsigned flags) {
    char* raw = nullptr;
    const CURLUcode rc = curl_url_get(u, part, &raw, flags);
    // Takes ownership before the code is looked at, so the string is freed on both ways out.
    curl_string owned(raw);
    if (rc != CURLUE_OK) return fail(curl_url_strerror(rc));
    return std::string(owned.get());
}

result<url_parts> parts_of(CURLU* u, const std::string& text) {
    auto scheme = get_part(u, CURLUPART_SCHEME, 0);
    auto host = get_part(u, CURLUPART_HOST, 0);
    auto port = get_part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto full = get_part(u, CURLUPART_URL, 0);
    auto path = get_part(u, CURLUPART_PATH, 0);
    for (const auto* part : {&scheme, &host, &port, &full, &path})
        if (!part->ok()) return fail("invalid url " + text + ": " + part->message());
    return url_parts{lower(*scheme), lower(*host), std::stol(*port), *full, *path};
}

// libcurl has removed the dot segments, but a server may decode "%2e", "%2f" or "%5c" (or
// read "\\" as "/") and climb out of the folder.
bool leaves_folder(std::string_view path) {
    if (path.find('\\') != std::string_view::npos) return true;
    for (std::size_t at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1)) {
        // "%2E" gives "2e" and matches; a "%" that ends the path gives an empty code and does not.
        const std::string code = lower(std::string(path.substr(at + 1, 2)));
        if (code == "2e" || code == "2f" || code == "5c") return true;
    }
    return false;
}

result<void> set_url(CURLU* u, const std::string& text) {
    if (const CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK)
        return fail("invalid url " + text + ": " + curl_url_strerror(rc));
    return {};
}

}  // namespace

result<url_parts> parse_url(std::string_view url) {
    const url_ptr u(curl_url());
    if (!u) return fail("out of memory");
    const std::string text(url);
    if (auto ok = set_url(u.get(), text); !ok) return ok.take_error();
    return parts_of(u.get(), text);
}

result<url_parts> resolve_url(std::string_view base, std::string_view reference) {
    const url_ptr u(curl_url());
    if (!u) return fail("out of memory");
    const std::string ref(reference);
    if (auto ok = set_url(u.get(), std::string(base)); !ok) return ok.take_error();
    if (auto ok = set_url(u.get(), ref); !ok) return ok.take_error();
    return parts_of(u.get(), ref);
}

result<url_scope> url_scope::from_origins(const std::vector<std::string>& origins) {
    url_scope scope;
    for (const auto& origin : origins) {
        auto parts = parse_url(origin);
        if (!parts) return parts.take_error();
        scope.origins_.push_back(std::move(*parts));
    }
    return scope;
}

result<url_scope> url_scope::from_folders(const std::vector<std::string>& folders) {
    auto scope = from_origins(folders);
    if (!scope) return scope;
    // `allows` compares by prefix, so without the final slash "/files" would also admit
    // "/files-old/x".
    for (const auto& folder : scope->origins_)
        if (!folder.path.ends_with('/')) return fail("not a folder: " + folder.normalized);
    scope->folders_ = true;
    return scope;
}

result<url_scope> url_scope::deployment() {
    return from_origins({std::string(deployment::api_url), std::string(deployment::kratos_url),
                         std::string(deployment::powersync_url)});
}

bool url_scope::allows(const url_parts& url) const {
    // An empty list admits nothing. The path comparison keeps letter case, unlike scheme and host.
    return std::ranges::any_of(origins_, [&](const url_parts& o) {
        if (o.scheme != url.scheme || o.host != url.host || o.port != url.port) return false;
        return !folders_ || (url.path.starts_with(o.path) && !leaves_folder(url.path));
    });
}

}  // namespace tavrin::http
