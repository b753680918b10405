/*
 * Keeps the commands in a map by full name, so lookups match exactly.
 */
#include "bridge/registry.hpp"

namespace tavrin::bridge {

// Adding a name again replaces its entry, including a declared one.
void registry::add(std::string command, handler run, origin_kind kind) {
    entries_[std::move(command)] = entry{kind, std::move(run)};
}

// try_emplace leaves an existing entry alone, so declaring never wipes a handler.
void registry::declare(std::string command) { entries_.try_emplace(std::move(command)); }

const entry* registry::find(std::string_view command) const {
    const auto it = entries_.find(std::string(command));
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace tavrin::bridge
