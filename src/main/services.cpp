#include "services.hpp"

#include "process/process_commands.hpp"
#include "shell/shell_open.hpp"

namespace tavrin::startup {

std::vector<service> services_in_order(const host_hooks& hooks) {
    std::vector<service> out;
    out.push_back({"shell-open",
                   [](bridge::registry& r) {
                       r.add("plugin:shell|open", shell::open_command(shell::open_with_default_handler));
                       for (const char* refused : {"execute", "spawn", "stdin_write", "kill"})
                           r.declare(std::string("plugin:shell|") + refused);
                   },
                   {},
                   {std::string(shell::link_interceptor_script())}});
    out.push_back({"process", [hooks](bridge::registry& r) { process::register_commands(r, hooks.quit); }, {}, {}});
    return out;
}

void register_own_commands(bridge::registry&) {}

}  // namespace tavrin::startup
