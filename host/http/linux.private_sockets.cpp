/*
 * Gives libcurl a callback that opens each socket with close-on-exec in the same call; a failed
 * open is reported as CURL_SOCKET_BAD.
 */
#include <sys/socket.h>

#include "http/private_sockets.hpp"

namespace tavrin::http {
namespace {

curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

}  // namespace

void open_private_sockets(CURL* h) { curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &open_socket); }

}  // namespace tavrin::http
