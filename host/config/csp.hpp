#pragma once
// The page's content-security policy: directives in a fixed order, sources separated by
// single spaces, directives by "; ".

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::config {

struct policy {
    std::vector<std::pair<std::string, std::vector<std::string>>> directives;

    [[nodiscard]] std::string text() const;
    // Adds a source to a directive unless it is already there; a missing directive is
    // appended.
    void add_source(std::string_view directive, std::string_view source);
};

// The configured policy, with the three service origins of the deployment.
policy configured_policy(std::string_view api_url, std::string_view kratos_url,
                         std::string_view powersync_url);

// The header sent with one HTML document: the configured policy with 'self', every
// bundle script's digest and the document's own inline-script digests in script-src.
std::string document_policy(const policy& configured, std::span<const std::string_view> script_digests,
                            std::span<const std::string_view> inline_digests);

// "scheme://host[:port]" of an absolute URL; empty when it has none.
std::string origin_of(std::string_view url);

}  // namespace tavrin::config
