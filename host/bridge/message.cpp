/*
 * The text is parsed first, then the envelope's fields are checked, and only then are the attached
 * byte arrays moved into the places that name them. Each step relies on the one before, and the
 * first failure ends the reading with its own error text. An attached array that no reference
 * names is simply dropped.
 */
#include "bridge/message.hpp"

#include "core/outside_json.hpp"

namespace tavrin::bridge {
namespace {

// {"$attached": n} and nothing else.
const json* attached_reference(const json& value) {
    if (!value.is_object() || value.size() != 1) return nullptr;
    const auto it = value.find("$attached");
    return it == value.end() ? nullptr : &*it;
}

// Walks the arguments without recursion; every byte array is taken at most once.
result<void> take_attached(json& args, attached_bytes& attached) {
    std::vector<bool> taken(attached.size(), false);
    // The pointers stay good because only reference objects are replaced, and their children are
    // never pushed; no container still being walked changes its storage.
    std::vector<json*> pending{&args};
    while (!pending.empty()) {
        json& value = *pending.back();
        pending.pop_back();
        if (const json* n = attached_reference(value)) {
            // Anything but an unsigned number is mapped to the first index past the end, so the
            // check below refuses it: with two arrays, -1 becomes 2. That check tests the range
            // first, so taken is never read out of bounds.
            const std::uint64_t index = n->is_number_unsigned() ? n->get<std::uint64_t>() : attached.size();
            if (index >= attached.size() || taken[index])
                return fail("invalid bridge message: no attached bytes numbered " + n->dump());
            taken[index] = true;
            // Moving the bytes avoids copying a large array, and is why a second reference to the
            // same number has to fail.
            value = json::binary(std::move(attached[index]));
        } else if (value.is_structured()) {
            for (auto& element : value) pending.push_back(&element);
        }
    }
    return {};
}

}  // namespace

result<envelope> parse_message(std::string_view message, attached_bytes attached) {
    auto read = parse_outside_json(message);
    if (!read) return fail("invalid bridge message: " + read.message());
    json& parsed = *read;
    if (!parsed.is_object()) return fail("invalid bridge message: not a JSON object");
    for (const auto& [key, value] : parsed.items())
        if (key != "id" && key != "cmd" && key != "args")
            return fail("invalid bridge message: unknown field `" + key + "`");
    for (const char* key : {"id", "cmd", "args"})
        if (!parsed.contains(key)) return fail(std::string("invalid bridge message: missing field `") + key + "`");
    // The id is checked for its type only; the envelope does not carry it on.
    if (!parsed["id"].is_number()) return fail("invalid bridge message: `id` must be a number");
    if (!parsed["cmd"].is_string()) return fail("invalid bridge message: `cmd` must be a string");
    if (!parsed["args"].is_object()) return fail("invalid bridge message: `args` must be an object");
    if (auto taken = take_attached(parsed["args"], attached); !taken) return taken.take_error();
    return envelope{parsed["cmd"].get<std::string>(), std::move(parsed["args"])};
}

}  // namespace tavrin::bridge
