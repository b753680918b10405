/*
 * Builds what a release lookup needs from the platform: the target names to search for and the
 * endpoint URL with its variables filled in. Filling walks the URL once, asking at each position
 * whether a known variable starts there, and otherwise copies one character.
 */
#include "updater/target.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tavrin::updater {
namespace {

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Length of the variable spelling that starts at `at` (plain or percent-encoded braces).
std::size_t match_variable(std::string_view url, std::size_t at, std::string_view name) {
    // The braces match in either case, which matters for the hex digits, but the name must match
    // exactly. "{{target}}" gives 10 and its percent-encoded spelling 18; 0 means no variable
    // starts here.
    for (const auto& [open, close] :
         {std::pair<std::string_view, std::string_view>{"{{", "}}"}, {"%7B%7B", "%7D%7D"}}) {
        const std::size_t length = open.size() + name.size() + close.size();
        // `at` is below the URL's size, so the subtraction cannot wrap.
        if (url.size() - at < length) continue;
        if (same_letters(url.substr(at, open.size()), open) &&
            url.substr(at + open.size(), name.size()) == name &&
            same_letters(url.substr(at + open.size() + name.size(), close.size()), close))
            return length;
    }
    return 0;
}

}  // namespace

std::vector<std::string> target_names(const platform& p) {
    return {p.os + "-" + p.arch + "-" + p.kind, p.os + "-" + p.arch};
}

std::string fill_url_variables(std::string_view url, const platform& p,
                               std::string_view current_version) {
    const std::pair<std::string_view, std::string_view> variables[] = {
        {"current_version", current_version},
        {"target", p.os},
        {"arch", p.arch},
        {"bundle_type", p.kind},
    };
    std::string out;
    for (std::size_t at = 0; at < url.size();) {
        std::size_t taken = 0;
        for (const auto& [name, value] : variables)
            if ((taken = match_variable(url, at, name))) {
                // Values go straight to the output and are not scanned again, so braces inside a
                // value stay as they are.
                out += value;
                break;
            }
        if (taken) {
            at += taken;
        } else {
            out += url[at++];
        }
    }
    return out;
}

bool is_https(std::string_view url) {
    // substr shortens itself for a URL under eight characters, and the size comparison then
    // refuses it.
    return same_letters(url.substr(0, 8), "https://");
}

}  // namespace tavrin::updater
