#pragma once
// The closed table of commands the host knows. Nothing outside it is reachable from the
// page; what is in it still has to pass admission (acl/admission.hpp). Each command is one
// row: its name, who may call it, where its work runs and its handler. Components give
// their rows (a slice of the table); the program puts the slices together in one place
// (src/main/command_table.cpp), and a table that names a command twice is refused whole,
// so the host does not start with it.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridge/command.hpp"
#include "core/result.hpp"

namespace tavrin::bridge {

enum class origin_kind {
    own,      // the host's own commands (bare names), for the main window's pages only
    service,  // "plugin:{service}|{command}", for the windows its allow-list row names
};

// Where a command's work happens. Every handler is called on the UI thread and reads its
// arguments there, so that a refused call never waits.
enum class runs_on {
    ui,      // the work is done, and answered, on the UI thread (perhaps later: a dialog)
    worker,  // the work goes to a thread of the component (I/O thread, store worker)
};

struct command_row {
    std::string name;
    origin_kind kind = origin_kind::service;
    // The allow-list row of a service command: a glob of the window labels whose pages it
    // admits. Empty: the allow-list refuses it, and the page hears that rather than "not
    // found". Own commands have none (they are admitted by kind).
    std::string_view admitted_in;
    runs_on thread = runs_on::ui;
    handler run;  // empty: known, but this host does no work for it
};

using command_rows = std::vector<command_row>;

// A service command the allow-list admits in the windows matching `windows`; with no
// handler, one this host knows without offering it.
command_row admitted(std::string name, std::string_view windows, handler run = {}, runs_on thread = runs_on::ui);
// A service command the allow-list refuses.
command_row refused(std::string name);
// One of the host's own commands.
command_row own(std::string name, handler run, runs_on thread);

using entry = command_row;

class registry {
  public:
    registry() = default;
    // The table of `rows`, in their order. Fails, naming the command, when a name is
    // declared twice, is not of its kind's form, or an own command carries an allow-list row.
    static result<registry> make(command_rows rows);

    // nullptr when the command is unknown.
    [[nodiscard]] const entry* find(std::string_view command) const;
    [[nodiscard]] std::span<const command_row> rows() const { return rows_; }

  private:
    command_rows rows_;
    std::unordered_map<std::string, std::size_t> index_;
};

// `slices` one after the other, in the order given.
command_rows joined(std::vector<command_rows> slices);

}  // namespace tavrin::bridge
