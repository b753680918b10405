/*
 * Each reader looks its argument up by name in the call's args, checks the JSON type without
 * converting, and returns either the value or a refusal text. Those texts are built in layers:
 * describe names what was found, type_mismatch adds what was expected, and invalid_arg puts the
 * argument and command in front. read_bytes takes a bare value instead of a call, so its failures
 * carry only the reason and no argument name.
 */
#include "bridge/args.hpp"

#include "core/base64.hpp"

namespace tavrin::bridge {
namespace {

// A string gets no backticks because dump already puts it in double quotes: 5 reads "integer `5`",
// while the text 5 reads "string "5"". Arrays and objects are named only by kind, so a large value
// does not end up in the error text. A binary value falls to the default.
std::string describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean `" + v.dump() + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case json::value_t::string: return "string " + v.dump();
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "value";
    }
}

// The pointer aims into the call's own args, so it is good only while that call lives. A key that
// is present with null is still found, and is then refused for its type, not as missing.
const json* find(const call& c, const std::string& name) {
    if (!c.args.is_object()) return nullptr;
    const auto it = c.args.find(name);
    return it == c.args.end() ? nullptr : &*it;
}

}  // namespace

std::string type_mismatch(const json& value, const std::string& expected) {
    return "invalid type: " + describe(value) + ", expected " + expected;
}

std::string invalid_arg(const call& c, const std::string& name, const std::string& reason) {
    return "invalid args `" + name + "` for command `" + c.command + "`: " + reason;
}

std::string missing_arg(const call& c, const std::string& name) {
    return invalid_arg(c, name, "command " + c.command + " missing required key " + name);
}

result<std::string> string_arg(const call& c, const std::string& name) {
    const json* v = find(c, name);
    if (!v) return fail(missing_arg(c, name));
    if (!v->is_string()) return fail(invalid_arg(c, name, type_mismatch(*v, "a string")));
    return v->get<std::string>();
}

result<std::uint64_t> uint_arg(const call& c, const std::string& name) {
    const json* v = find(c, name);
    if (!v) return fail(missing_arg(c, name));
    // The JSON library keeps signed and unsigned integers apart, so a non-negative number stored
    // as signed is let in too. 5 passes in either form; -1 and 5.0 are refused.
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<std::int64_t>() >= 0))
        return fail(invalid_arg(c, name, type_mismatch(*v, "u64")));
    return v->get<std::uint64_t>();
}

result<json> object_arg(const call& c, const std::string& name) {
    const json* v = find(c, name);
    if (!v) return fail(missing_arg(c, name));
    if (!v->is_object()) return fail(invalid_arg(c, name, type_mismatch(*v, "a map")));
    return *v;
}

result<std::uint64_t> channel_arg(const call& c, const std::string& name) {
    const json* v = find(c, name);
    if (!v) return fail(missing_arg(c, name));
    // The size check makes the match exact: {"$channel": 7} gives 7, but a second key beside it
    // makes the object ordinary data and it is refused.
    if (v->is_object() && v->size() == 1 && v->contains("$channel") &&
        (*v)["$channel"].is_number_unsigned())
        return (*v)["$channel"].get<std::uint64_t>();
    return fail(invalid_arg(c, name, type_mismatch(*v, "a channel")));
}

result<std::optional<std::vector<std::uint8_t>>> read_bytes(const json& value) {
    using bytes = std::optional<std::vector<std::uint8_t>>;
    // Null succeeds with an empty optional, which differs from [] succeeding with a vector of no
    // bytes.
    if (value.is_null()) return bytes{};
    if (value.is_binary()) return bytes{value.get_binary()};
    if (value.is_object() && value.size() == 1 && value.contains("$bytes") &&
        value["$bytes"].is_string()) {
        auto decoded = base64::decode(value["$bytes"].get_ref<const std::string&>());
        if (!decoded) return fail("invalid base64 in byte value");
        return bytes{std::move(*decoded)};
    }
    if (value.is_array()) {
        std::vector<std::uint8_t> out;
        out.reserve(value.size());
        for (const auto& b : value) {
            // The range is checked on the full 64-bit number before narrowing; otherwise 256 would
            // quietly turn into 0.
            if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
                return fail(type_mismatch(b, "u8"));
            out.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
        }
        return bytes{std::move(out)};
    }
    return fail(type_mismatch(value, "a byte sequence"));
}

json bytes_value(std::vector<std::uint8_t> bytes) { return json::binary(std::move(bytes)); }

}  // namespace tavrin::bridge
