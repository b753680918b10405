/*
 * Decides whether a calling page may run a command: admit looks it up in the registry, checks the
 * caller's origin and window label, and hands back the entry or a refusal message. glob_match
 * compares the label with the entry's pattern.
 */
#include "acl/admission.hpp"

#include "config/app_config.hpp"

namespace tavrin::acl {

result<const bridge::entry*> admit(const bridge::registry& known, std::string_view command,
                                   const bridge::caller& from, std::string_view app_origin) {
    const bridge::entry* entry = known.find(command);
    if (!entry) return fail("Command " + std::string(command) + " not found");

    const bool from_app = from.origin == app_origin;
    // An empty admitted_in refuses outright; glob_match alone would let an empty pattern match an
    // empty label.
    const bool admitted = entry->kind == bridge::origin_kind::own
                              ? from_app && from.window_label == config::main_window.label
                              : from_app && !entry->admitted_in.empty() && glob_match(entry->admitted_in, from.window_label);
    if (!admitted) return fail("Command " + std::string(command) + " not allowed by ACL");
    // Tested after admission, so a caller that is not admitted gets the ACL refusal even when the
    // command has no handler.
    if (!entry->run) return fail("Command " + std::string(command) + " is not available in this host");
    return entry;
}

bool glob_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace tavrin::acl
