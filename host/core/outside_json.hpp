#pragma once
// Reading JSON that comes from outside the host (the page, a server). Parsing itself is
// iterative, but copying, writing and walking a value recurse once per level, so a value
// nested deeper than `max_json_depth` is refused before it is ever built.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/result.hpp"

namespace tavrin {

// Arrays and objects: `[]` is one level, `[[]]` two.
inline constexpr std::size_t max_json_depth = 64;

// The value, or "not valid JSON", or "nested deeper than 64 levels".
result<nlohmann::json> parse_outside_json(std::string_view text);

}  // namespace tavrin
