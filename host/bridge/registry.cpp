/*
 * Builds the command table and looks commands up in it. Small factories make the rows, slices of
 * rows are joined into one list, and make() checks each row's form and the uniqueness of its name
 * before it gives out a table. The first bad row fails the whole table, so a registry that make()
 * returns has only well-formed rows. Lookup goes from name to position to row.
 */
#include "bridge/registry.hpp"

namespace tavrin::bridge {
namespace {

// "plugin:{service}|{command}", both parts non-empty.
bool service_form(std::string_view name) {
    constexpr std::string_view prefix = "plugin:";
    if (!name.starts_with(prefix)) return false;
    // In "plugin:a|run" the prefix ends at 7 and the bar is at 8. In "plugin:|run" the bar is at
    // 7, so the service part is empty and the name is refused.
    const auto bar = name.find('|', prefix.size());
    return bar != std::string_view::npos && bar > prefix.size() && bar + 1 < name.size() &&
           name.find('|', bar + 1) == std::string_view::npos;
}

// A service row may lack a handler, but an own row may not.
result<void> well_formed(const command_row& row) {
    if (row.kind == origin_kind::own) {
        if (row.name.empty() || row.name.find_first_of(":|") != std::string::npos)
            return fail("the host's own command \"" + row.name + "\" must have a bare name");
        if (!row.admitted_in.empty())
            return fail("the host's own command " + row.name + " cannot have an allow-list row");
        if (!row.run) return fail("the host's own command " + row.name + " has no handler");
    } else if (!service_form(row.name)) {
        return fail("the service command \"" + row.name + "\" must be named plugin:{service}|{command}");
    }
    return {};
}

}  // namespace

// `windows` is kept as a view, so its text must outlive the row.
command_row admitted(std::string name, std::string_view windows, handler run, runs_on thread) {
    return {std::move(name), origin_kind::service, windows, thread, std::move(run)};
}

command_row refused(std::string name) { return {std::move(name), origin_kind::service, {}, runs_on::ui, {}}; }

command_row own(std::string name, handler run, runs_on thread) {
    return {std::move(name), origin_kind::own, {}, thread, std::move(run)};
}

result<registry> registry::make(command_rows rows) {
    registry out;
    out.index_.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (auto ok = well_formed(rows[i]); !ok) return ok.take_error();
        // emplace leaves the first entry in place and reports false for a repeated name.
        if (!out.index_.emplace(rows[i].name, i).second)
            return fail("the command " + rows[i].name + " is declared twice in the bridge's table");
    }
    // Moved only after the loop, which still reads the names. The index holds positions, so the
    // move does not upset it.
    out.rows_ = std::move(rows);
    return out;
}

const entry* registry::find(std::string_view command) const {
    const auto it = index_.find(std::string(command));
    return it == index_.end() ? nullptr : &rows_[it->second];
}

// Repeated names pass through here and are caught by make().
command_rows joined(std::vector<command_rows> slices) {
    command_rows out;
    for (auto& slice : slices) out.insert(out.end(), std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()));
    return out;
}

}  // namespace tavrin::bridge
