#include "bridge/message.hpp"

#include "core/outside_json.hpp"

namespace tavrin::bridge {

result<envelope> parse_message(std::string_view message) {
    auto read = parse_outside_json(message);
    if (!read) return fail("invalid bridge message: " + read.message());
    json& parsed = *read;
    if (!parsed.is_object()) return fail("invalid bridge message: not a JSON object");
    for (const auto& [key, value] : parsed.items())
        if (key != "id" && key != "cmd" && key != "args")
            return fail("invalid bridge message: unknown field `" + key + "`");
    for (const char* key : {"id", "cmd", "args"})
        if (!parsed.contains(key)) return fail(std::string("invalid bridge message: missing field `") + key + "`");
    if (!parsed["id"].is_number()) return fail("invalid bridge message: `id` must be a number");
    if (!parsed["cmd"].is_string()) return fail("invalid bridge message: `cmd` must be a string");
    if (!parsed["args"].is_object()) return fail("invalid bridge message: `args` must be an object");
    return envelope{parsed["cmd"].get<std::string>(), std::move(parsed["args"])};
}

}  // namespace tavrin::bridge
