#pragma once
// The command allow-list: which commands the main window's pages may call. Fixed at build
// time; nothing at run time widens it.

#include <span>
#include <string_view>

namespace tavrin::acl {

struct permission {
    std::string_view command;
    std::string_view window_pattern;  // glob matched against the calling window's label
};

std::span<const permission> allow_list();

// Glob matching with '*' (any run) and '?' (one character).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace tavrin::acl
