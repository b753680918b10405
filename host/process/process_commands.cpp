/*
 * Builds the bridge rows for restarting and exiting; restart calls `quit` only once the successor
 * has started, so a failed spawn answers its error and the program keeps running.
 */
#include "process/process_commands.hpp"

#include "process/restart.hpp"

namespace tavrin::process {

bridge::command_rows command_rows(std::function<void()> quit) {
    return {
        bridge::admitted("plugin:process|restart", "main",
                         [quit](bridge::call c) {
                             auto spawned = spawn_again();
                             if (!spawned) return c.respond(spawned.take_error());
                             quit();
                         }),
        bridge::refused("plugin:process|exit"),
    };
}

}  // namespace tavrin::process
