#include "acl/admission.hpp"

#include <algorithm>

#include "acl/allow_list.hpp"
#include "config/app_config.hpp"

namespace tavrin::acl {
namespace {

bool allow_listed(std::string_view command, std::string_view window_label) {
    const auto entries = allow_list();
    return std::any_of(entries.begin(), entries.end(), [&](const permission& p) {
        return p.command == command && glob_match(p.window_pattern, window_label);
    });
}

}  // namespace

result<const bridge::entry*> admit(const bridge::registry& known, std::string_view command,
                                   const bridge::caller& from, std::string_view app_origin) {
    const bridge::entry* entry = known.find(command);
    if (!entry) return fail("Command " + std::string(command) + " not found");

    const bool from_app = from.origin == app_origin;
    const bool admitted = entry->kind == bridge::origin_kind::own
                              ? from_app && from.window_label == config::main_window.label
                              : from_app && allow_listed(command, from.window_label);
    if (!admitted) return fail("Command " + std::string(command) + " not allowed by ACL");
    if (!entry->run) return fail("Command " + std::string(command) + " is not available in this host");
    return entry;
}

}  // namespace tavrin::acl
