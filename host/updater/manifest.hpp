#pragma once
// The release manifest the update endpoint serves. Its field names are fixed by the
// release tooling and by earlier installations that read it.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "updater/semver.hpp"

namespace tavrin::updater {

struct package {
    std::string url;
    std::string signature;  // Base64 of the minisign signature file
};

struct manifest {
    std::string version_text;
    version ver;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;  // RFC 3339, as served
    std::optional<std::map<std::string, package>> platforms;
    std::optional<std::string> url, signature;  // single-target manifests
    nlohmann::json raw;
};

// Fails with the reason the body is not a manifest (syntax, missing or mistyped field,
// version not semantic, pub_date not RFC 3339).
result<manifest> parse_manifest(std::string_view body);

// The package of the first target name present in `platforms`; without `platforms`,
// the manifest's own url and signature.
result<package> pick_package(const manifest& m, const std::vector<std::string>& targets);

bool is_rfc3339(std::string_view text);

}  // namespace tavrin::updater
