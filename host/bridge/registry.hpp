#pragma once
// The closed table of commands the host knows. Nothing outside it is reachable from the
// page; what is in it still has to pass admission.

#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/command.hpp"

namespace tavrin::bridge {

enum class origin_kind {
    own,      // the host's own commands (bare names)
    service,  // "plugin:{service}|{command}"
};

struct entry {
    origin_kind kind = origin_kind::service;
    handler run;  // empty: known, but this host does no work for it
};

class registry {
  public:
    void add(std::string command, handler run, origin_kind kind = origin_kind::service);
    // A command the host knows without running it (refused by the allow-list, or allowed
    // but not offered by this host).
    void declare(std::string command);

    // nullptr when the command is unknown.
    [[nodiscard]] const entry* find(std::string_view command) const;

  private:
    std::unordered_map<std::string, entry> entries_;
};

}  // namespace tavrin::bridge
