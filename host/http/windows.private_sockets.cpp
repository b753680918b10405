/*
 * Makes libcurl open a handle's sockets as non-inheritable, so child processes do not receive
 * them.
 */
#include <winsock2.h>

#include "http/private_sockets.hpp"

namespace tavrin::http {
namespace {

curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
    // Plain socket() sets the overlapped flag too; only inheritance differs.
    const SOCKET s = ::WSASocketW(address->family, address->socktype, address->protocol, nullptr, 0,
                                  WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return s == INVALID_SOCKET ? CURL_SOCKET_BAD : s;
}

}  // namespace

void open_private_sockets(CURL* h) { curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &open_socket); }

}  // namespace tavrin::http
