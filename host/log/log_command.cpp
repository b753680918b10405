/*
 * Turns the page's log call into a host log record. read_page_record checks the arguments and
 * builds a page_record, or returns the refusal text; the command row then passes the record to
 * write and answers null. Optional arguments are checked even when their values go unused, so a
 * mistyped one refuses the whole call.
 */
#include "log/log_command.hpp"

#include "bridge/args.hpp"

namespace tavrin::log {
namespace {

using bridge::json;

bool is_text(const json& v) {
    return v.is_string();
}
bool is_whole(const json& v) {
    // The unsigned test comes first, so the signed read is made only for values stored as signed,
    // such as a plain int set from C++.
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

// An optional argument: absent and null are alike; anything else must have the kind.
result<void> check_optional(const bridge::call& c, const char* name, bool (*is)(const json&),
                            const char* expected) {
    const auto it = c.args.find(name);
    if (it == c.args.end() || it->is_null() || is(*it)) return {};
    return fail(bridge::invalid_arg(c, name, bridge::type_mismatch(*it, expected)));
}

result<void> check_key_values(const bridge::call& c) {
    const auto it = c.args.find("keyValues");
    if (it == c.args.end() || it->is_null()) return {};
    if (!it->is_object())
        return fail(bridge::invalid_arg(c, "keyValues", bridge::type_mismatch(*it, "a map")));
    for (const auto& [key, value] : it->items())
        if (!value.is_string())
            return fail(
                bridge::invalid_arg(c, "keyValues", bridge::type_mismatch(value, "a string")));
    return {};
}

}  // namespace

result<page_record> read_page_record(const bridge::call& c) {
    auto number = bridge::uint_arg(c, "level");
    if (!number) return number.take_error();
    // This range check is what makes the cast to level further down valid.
    if (*number < 1 || *number > 5)
        return fail(bridge::invalid_arg(
            c, "level",
            "invalid value: integer `" + std::to_string(*number) + "`, expected 1 to 5"));
    auto message = bridge::string_arg(c, "message");
    if (!message) return message.take_error();
    // The four checks run before the loop starts; if several fail, the first in this order is
    // reported.
    for (auto check : {check_optional(c, "location", is_text, "a string"),
                       check_optional(c, "file", is_text, "a string"),
                       check_optional(c, "line", is_whole, "u32"), check_key_values(c)})
        if (!check) return check.take_error();

    std::string target = "webview";
    const auto location = c.args.find("location");
    // A null location passed the check above, so the string test is needed here to leave the
    // target as plain "webview".
    if (location != c.args.end() && location->is_string())
        target += ":" + location->get<std::string>();
    return page_record{static_cast<level>(*number), std::move(target), std::move(*message)};
}

bridge::command_row log_command() {
    return bridge::command_row::make("plugin:log|log", bridge::admits::in("main"), bridge::runs_on::ui,
                                     read_page_record, [](page_record record, bridge::call c) {
                                         write(record.lvl, record.target, record.message);
                                         c.respond(json(nullptr));
                                     });
}

}  // namespace tavrin::log
