#pragma once
// The closed table of commands the host knows. Nothing outside it is reachable from the
// page; what is in it still has to pass admission (acl/admission.hpp). Each command is one
// row: its name, who may call it, where its work runs, the reader of its arguments and its
// handler (command_row::make puts the two together). Components give their rows (a slice
// of the table); the program puts the slices together in one place
// (src/main/command_table.cpp), and a table that names a command twice is refused whole, so
// the host does not start with it.

#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge/command.hpp"
#include "core/result.hpp"

namespace tavrin::bridge {

enum class origin_kind {
    own,      // the host's own commands (bare names), for the main window's pages only
    service,  // "plugin:{service}|{command}", for the windows its allow-list row names
};

// Where a command's work happens. Every row reads its arguments, and calls its handler, on
// the UI thread, so that a refused call never waits.
enum class runs_on {
    ui,      // the work is done, and answered, on the UI thread (perhaps later: a dialog)
    worker,  // the work goes to a thread of the component (I/O thread, store worker)
};

// Who a row admits: the host's own command (the main window's pages), or a service command
// with its allow-list row, a glob of the window labels whose pages it admits.
struct admits {
    origin_kind kind = origin_kind::service;
    std::string_view windows;

    static constexpr admits own() { return {origin_kind::own, {}}; }
    static constexpr admits in(std::string_view windows) { return {origin_kind::service, windows}; }
};

// The reader of a command without arguments.
struct no_arguments {};
inline result<no_arguments> no_args(const call&) { return no_arguments{}; }

template <class R>
struct result_of_reader : std::false_type {};
template <class T>
struct result_of_reader<result<T>> : std::true_type {
    using read = T;
};

// An argument reader: from the call's arguments (and its command's name, which the refusal
// texts carry) to the value its handler takes, or the refusal the page hears. It may take
// what it keeps out of the arguments (a key, so that no copy of it stays behind).
template <class Read>
concept argument_reader = std::invocable<Read&, call&> && result_of_reader<std::invoke_result_t<Read&, call&>>::value &&
                          !std::is_void_v<typename result_of_reader<std::invoke_result_t<Read&, call&>>::read>;

template <argument_reader Read>
using read_value = typename result_of_reader<std::invoke_result_t<Read&, call&>>::read;

// One call through a reader and its handler, as a row made by command_row::make runs it:
// handle(value, call), or handle(call) after no_args; a call the reader refuses is answered
// with its refusal and reaches no handler.
template <argument_reader Read, class Handle>
void read_then_handle(Read& read, Handle& handle, call c) {
    using value = read_value<Read>;
    auto value_read = std::invoke(read, c);
    if (!value_read) return c.respond(value_read.take_error());
    if constexpr (std::is_same_v<value, no_arguments>)
        std::invoke(handle, std::move(c));
    else
        std::invoke(handle, std::move(*value_read), std::move(c));
}

// A command of `self` whole, through its reader and handler members, for a caller that
// holds the object rather than the table's row (its own tests, a caller without the table).
template <class Self, class Args, class Call>
void read_then_run(Self& self, result<Args> (Self::*read)(Call&), void (Self::*run)(Args, call), call c) {
    auto reader = [&self, read](call& given) { return (self.*read)(given); };
    auto handler = [&self, run](Args a, call given) { (self.*run)(std::move(a), std::move(given)); };
    read_then_handle(reader, handler, std::move(c));
}

struct command_row {
    std::string name;
    origin_kind kind = origin_kind::service;
    // The allow-list row of a service command: a glob of the window labels whose pages it
    // admits. Empty: the allow-list refuses it, and the page hears that rather than "not
    // found". Own commands have none (they are admitted by kind).
    std::string_view admitted_in;
    runs_on thread = runs_on::ui;
    handler run;  // empty: known, but this host does no work for it

    // The row of a command the host does work for: `read` reads the page's arguments,
    // `handle` gets what it read (read_then_handle).
    template <argument_reader Read, class Handle>
    static command_row make(std::string name, admits who, runs_on thread, Read read, Handle handle) {
        using value = read_value<Read>;
        if constexpr (std::is_same_v<value, no_arguments>)
            static_assert(std::invocable<Handle&, call>, "a handler after no_args takes the call alone");
        else
            static_assert(std::invocable<Handle&, value, call>, "a handler takes the value its reader read, then the call");
        // An empty handler leaves the row without one, as for a command known but not offered.
        if constexpr (std::is_same_v<Handle, handler>)
            if (!handle) return {std::move(name), who.kind, who.windows, thread, {}};
        return {std::move(name), who.kind, who.windows, thread,
                [read = std::move(read), handle = std::move(handle)](call c) mutable {
                    read_then_handle(read, handle, std::move(c));
                }};
    }
};

using command_rows = std::vector<command_row>;

// A service command the allow-list admits in the windows matching `windows` that this host
// knows without offering it: the page hears that it is not available here.
command_row admitted(std::string name, std::string_view windows);
// A service command the allow-list refuses.
command_row refused(std::string name);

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
