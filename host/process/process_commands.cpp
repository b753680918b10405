/*
 * Registers the page's process commands; a restart quits only once the successor has started,
 * otherwise the page gets the error and the program runs on.
 */
#include "process/process_commands.hpp"

#include "process/restart.hpp"

namespace tavrin::process {

void register_commands(bridge::registry& commands, std::function<void()> quit) {
    commands.add("plugin:process|restart", [quit](bridge::call c) {
        auto spawned = spawn_again();
        if (!spawned) return c.respond(spawned.take_error());
        quit();
    });
    commands.declare("plugin:process|exit");
}

}  // namespace tavrin::process
