#pragma once
// Sockets libcurl opens for us are this process's alone from the moment they exist:
// close-on-exec on Linux (a socket, not socket-then-fcntl, so that a start on another
// thread in between cannot take it along), not inheritable on Windows. The program this one
// starts at a restart, or an installer, holds no connection of ours.

#include "http/curl_ptr.hpp"

namespace tavrin::http {

// Sets the handle's socket opening (CURLOPT_OPENSOCKETFUNCTION).
void open_private_sockets(CURL* h);

}  // namespace tavrin::http
