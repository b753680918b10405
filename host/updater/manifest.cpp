/*
 * Turns the JSON body of an update response into a manifest and then chooses one package from it.
 * parse_manifest reads the body, checks fields one after another and stops at the first failure,
 * so a returned manifest has a parsed version and, if pub_date is set, a well-formed one. The
 * small readers above it report mistyped and missing fields through result, and read_platforms
 * adds the target name to those messages. pick_package works on the finished manifest and needs
 * the caller's target names in order of preference.
 */
#include "updater/manifest.hpp"

#include <cctype>

#include "core/outside_json.hpp"
#include "log/log.hpp"

namespace tavrin::updater {
namespace {

using json = nlohmann::json;

// Reads `name` of `object` as an optional text; null counts as absent.
result<std::optional<std::string>> optional_text(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string())
        return fail(std::string("invalid type for `") + name + "`: expected a string");
    return std::optional<std::string>{it->get<std::string>()};
}

// Builds on optional_text, so an explicit null is reported as missing while an empty string passes
// as present.
result<std::string> required_text(const json& object, const char* name) {
    auto text = optional_text(object, name);
    if (!text) return text.take_error();
    if (!*text) return fail(std::string("missing field `") + name + "`");
    return std::move(**text);
}

result<std::map<std::string, package>> read_platforms(const json& platforms) {
    if (!platforms.is_object()) return fail("invalid type for `platforms`: expected a map");
    std::map<std::string, package> out;
    // One faulty entry fails the whole manifest, even when it belongs to a target this machine
    // would not pick.
    for (const auto& [target, entry] : platforms.items()) {
        if (!entry.is_object())
            return fail("invalid type for `platforms." + target + "`: expected a map");
        auto url = required_text(entry, "url");
        if (!url) return fail("platforms." + target + ": " + url.message());
        auto signature = required_text(entry, "signature");
        if (!signature) return fail("platforms." + target + ": " + signature.message());
        out.emplace(target, package{std::move(*url), std::move(*signature)});
    }
    return out;
}

// Reads exactly n digits starting at `at`, or gives -1 if one is not a digit or lies past the end.
// The bounds check lets is_rfc3339 call this before it has looked at the length.
int digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The month must be 1 to 12, since it indexes the table. February has 29 days in 2024 and 2000,
// but 28 in 1900, which divides by 100 and not by 400.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

bool is_rfc3339(std::string_view s) {
    // full-date "T" partial-time [fraction] (Z / ±hh:mm)
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    // The length test comes first because the indexing after it relies on it; 20 is the 19
    // characters up to the seconds plus at least a "Z".
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') ||
        s[13] != ':' || s[16] != ':')
        return false;
    // The month range is tested before days_in_month is called, and second 60 is let through for
    // leap seconds.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    std::size_t at = 19;
    if (s[at] == '.') {
        const std::size_t first = ++at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        if (at == first) return false;
    }
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) return at + 1 == s.size();
    // Exactly six characters must remain, which also keeps s[at + 3] in range. With
    // "2025-03-04T09:15:02.123456+01:00" the fraction ends at 26 of 32, leaving "+01:00".
    if (s.size() - at != 6 || (s[at] != '+' && s[at] != '-') || s[at + 3] != ':') return false;
    const int oh = digits(s, at + 1, 2), om = digits(s, at + 4, 2);
    return oh >= 0 && oh <= 23 && om >= 0 && om <= 59;
}

result<manifest> parse_manifest(std::string_view body) {
    auto read = parse_outside_json(body);
    if (!read) return fail("the response is " + read.message());
    json raw = std::move(*read);
    if (!raw.is_object()) return fail("invalid type: expected a map");

    manifest m;
    auto version_text = required_text(raw, "version");
    if (!version_text) return version_text.take_error();
    auto ver = parse_version(*version_text);
    if (!ver)
        return fail("invalid value for `version`: `" + *version_text +
                    "` is not a semantic version");
    m.version_text = std::move(*version_text);
    m.ver = std::move(*ver);

    auto notes = optional_text(raw, "notes");
    auto pub_date = optional_text(raw, "pub_date");
    auto url = optional_text(raw, "url");
    auto signature = optional_text(raw, "signature");
    // Absent fields pass here; only a wrong type fails, and the first in this list is the one
    // reported.
    for (const auto* field : {&notes, &pub_date, &url, &signature})
        if (!*field) return field->take_error();
    if (*pub_date && !is_rfc3339(**pub_date))
        return fail("invalid value for `pub_date`: `" + **pub_date +
                    "` is not an RFC 3339 date and time");
    m.notes = std::move(*notes);
    m.pub_date = std::move(*pub_date);
    m.url = std::move(*url);
    m.signature = std::move(*signature);

    // A null `platforms` leaves the member unset, which sends pick_package to the top-level url
    // and signature.
    if (const auto it = raw.find("platforms"); it != raw.end() && !it->is_null()) {
        auto platforms = read_platforms(*it);
        if (!platforms) return platforms.take_error();
        m.platforms = std::move(*platforms);
    }
    // Moved last, because the reads above still look into raw.
    m.raw = std::move(raw);
    return m;
}

result<package> pick_package(const manifest& m, const std::vector<std::string>& targets) {
    // An empty `platforms` object still counts as set, so the top-level url is then not consulted
    // and the lookup below fails.
    if (!m.platforms) {
        if (!m.url) return fail("the `url` field was not set on the updater response");
        if (!m.signature) return fail("the `signature` field was not set on the updater response");
        return package{*m.url, *m.signature};
    }
    std::string tried;
    for (const auto& target : targets) {
        log::debug("updater", "Searching for updater target '" + target + "' in release data");
        if (const auto it = m.platforms->find(target); it != m.platforms->end()) return it->second;
        tried += (tried.empty() ? "\"" : ", \"") + target + "\"";
    }
    return fail("None of the fallback platforms `[" + tried +
                "]` were found in the response `platforms` object");
}

}  // namespace tavrin::updater
