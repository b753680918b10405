#pragma once
// Opening links with the user's default handler, limited to mailto:, tel: and http(s) URLs.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/registry.hpp"

namespace tavrin::shell {

inline constexpr std::string_view open_scope = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Longer paths are refused whatever they hold.
inline constexpr std::size_t max_open_path_bytes = 16 * 1024;

// Whether the path matches `open_scope` and is at most `max_open_path_bytes` long.
bool in_open_scope(std::string_view path);

// Hands a URL to the desktop's default handler.
using opener = std::function<result<void>(const std::string& url)>;
result<void> open_with_default_handler(const std::string& url);

// The row of plugin:shell|open {path}, for the main window: checks the scope, opens,
// answers null.
bridge::command_row open_command(opener open);

// Added to every page: a click on a link with target "_blank" to an http(s), mailto: or
// tel: address goes to plugin:shell|open instead of the web view.
std::string_view link_interceptor_script();

}  // namespace tavrin::shell
