/*
 * Turns text into a version and orders two versions. Parsing cuts the text from its end: build
 * metadata first, then the pre-release, and what is left must be exactly three numbers. The
 * ordering relies on what parsing has refused, above all leading zeros in numeric identifiers.
 */
#include "updater/semver.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace tavrin::updater {
namespace {

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

// A lone "0" passes but "01" does not; a value beyond 64 bits is refused, as from_chars reports it
// instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return n;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and empty text gives one empty part, so the
// callers' checks can refuse them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const auto next = s.find(sep, at);
        parts.push_back(s.substr(at, next == std::string_view::npos ? next : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool na = all_digits(a), nb = all_digits(b);
    // Without leading zeros the longer number is the larger, so 2 sorts before 11, and equal
    // lengths compare as text. No conversion means no overflow.
    if (na && nb) return a.size() != b.size() ? a.size() <=> b.size() : a.compare(b) <=> 0;
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering operator<=>(const version& a, const version& b) {
    if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        c != 0)
        return c;
    if (a.pre.empty() != b.pre.empty())
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i)
        if (auto c = compare_identifier(a.pre[i], b.pre[i]); c != 0) return c;
    // All shared identifiers are equal here, so the longer list wins: alpha is lower than alpha.1.
    return a.pre.size() <=> b.pre.size();
}

std::optional<version> parse_version(std::string_view text) {
    version v;
    // Cut before looking for "-", because build metadata may hold dashes: "1.0.0+a-b" has no
    // pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        for (auto id : split(v.build, '.'))
            if (!identifier_chars(id)) return std::nullopt;
        text = text.substr(0, plus);
    }
    // Only the first dash separates; "1.2.3-x-y" has the single identifier "x-y".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0'))
                return std::nullopt;
            v.pre.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

}  // namespace tavrin::updater
