#include "config/csp.hpp"

#include <algorithm>
#include <unordered_set>

namespace tavrin::config {

std::string policy::text() const {
    std::string out;
    for (const auto& [name, sources] : directives) {
        if (!out.empty()) out += "; ";
        out += name;
        for (const auto& s : sources) {
            out += ' ';
            out += s;
        }
    }
    return out;
}

void policy::add_source(std::string_view directive, std::string_view source) {
    auto it = std::find_if(directives.begin(), directives.end(),
                           [&](const auto& d) { return d.first == directive; });
    if (it == directives.end()) {
        directives.emplace_back(std::string(directive), std::vector<std::string>{});
        // The iterator must be fetched again, because appending may have moved the whole list.
        it = std::prev(directives.end());
    }
    auto& sources = it->second;
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.emplace_back(source);
}

std::string origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const auto authority_end = url.find_first_of("/?#", scheme_end + 3);
    return std::string(url.substr(0, authority_end));
}

namespace {

// WebKit does not let an http(s) source cover the ws(s) URL of the same origin, so the
// sync service's WebSocket needs its own entry.
std::string websocket_form(const std::string& origin) {
    if (origin.starts_with("https://")) return "wss://" + origin.substr(8);
    if (origin.starts_with("http://")) return "ws://" + origin.substr(7);
    return origin;
}

}  // namespace

policy configured_policy(std::string_view api_url, std::string_view kratos_url,
                         std::string_view powersync_url) {
    const std::string sync_origin = origin_of(powersync_url);
    policy p{{
        {"default-src", {"'self'"}},
        {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"connect-src", {"'self'"}},
    }};
    // Only the deployment's own services: the page's bridge does not go through fetch (a
    // web process module on Linux, chrome.webview on Windows), and any other origin here is
    // one a redirect from the service could send the page's requests to.
    for (const auto& origin : {origin_of(api_url), origin_of(kratos_url), sync_origin, websocket_form(sync_origin)})
        if (!origin.empty()) p.add_source("connect-src", origin);
    return p;
}

std::string document_policy(const policy& configured, std::span<const std::string_view> script_digests,
                            std::span<const std::string_view> inline_digests) {
    policy p = configured;
    // Also guarantees that script-src exists, which the unchecked dereference of the search below
    // relies on.
    p.add_source("script-src", "'self'");
    auto& sources = std::find_if(p.directives.begin(), p.directives.end(), [](const auto& d) {
                        return d.first == "script-src";
                    })->second;
    // A set, not add_source: the bundle holds well over a thousand scripts.
    std::unordered_set<std::string_view> present(sources.begin(), sources.end());
    // Collected apart from sources, because the set holds views of the strings in there; growing
    // that vector inside the loop could move them and leave the views dangling.
    std::vector<std::string_view> added;
    for (auto list : {script_digests, inline_digests})
        for (auto d : list)
            if (present.insert(d).second) added.push_back(d);
    // First-seen order is kept, bundle scripts before inline ones, so equal input gives an
    // identical header.
    sources.insert(sources.end(), added.begin(), added.end());
    return p.text();
}

}  // namespace tavrin::config
