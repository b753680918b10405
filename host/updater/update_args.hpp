#pragma once
// Strict reading of the updater commands' optional arguments (absent and null alike).

#include <optional>
#include <string>

#include "bridge/command.hpp"
#include "updater/fetch.hpp"

namespace tavrin::updater {

// `headers` ([[name, value], ...]), `timeout` (milliseconds) and `proxy`.
result<http_request> read_request_options(const bridge::call& c);
result<std::optional<std::string>> optional_text_arg(const bridge::call& c, const char* name);
result<bool> optional_flag_arg(const bridge::call& c, const char* name);

}  // namespace tavrin::updater
