#include "core/outside_json.hpp"

namespace tavrin {

result<nlohmann::json> parse_outside_json(std::string_view text) {
    using json = nlohmann::json;
    bool too_deep = false;
    // Dropping a container as it opens keeps the deep part from being built at all; the
    // parser still reads to the end, in linear time, to report syntax errors alike.
    const json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_json_depth) too_deep = true;
        return !too_deep;
    };
    json value = json::parse(text, limit, false);
    if (value.is_discarded() && !too_deep) return fail("not valid JSON");
    if (too_deep) return fail("nested deeper than " + std::to_string(max_json_depth) + " levels");
    return value;
}

}  // namespace tavrin
