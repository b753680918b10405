#pragma once
// Semantic versions (semver 2.0.0) and their precedence: build metadata is kept but never
// ordered, and a pre-release sorts before its release.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::updater {

struct version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // dot-separated identifiers after "-"
    std::string build;             // after "+"

    friend std::strong_ordering operator<=>(const version& a, const version& b);
    friend bool operator==(const version& a, const version& b) { return (a <=> b) == 0; }
};

// Empty when the text is not a semantic version (leading zeros, empty identifiers, ...).
std::optional<version> parse_version(std::string_view text);

}  // namespace tavrin::updater
