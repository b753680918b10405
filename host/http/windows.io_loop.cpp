#include "http/io_loop.hpp"

namespace tavrin::http {

// The UI thread's message loop cannot wait on libcurl's sockets: the engine keeps a thread.
result<std::unique_ptr<io_loop>> io_loop::start_on_ui() { return start(); }

result<std::unique_ptr<io_loop>> io_loop::start_on_context(void*) {
    return fail("there is no GLib main context on Windows");
}

}  // namespace tavrin::http
