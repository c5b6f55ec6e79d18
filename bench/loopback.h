#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The benchmarks' peers listen on 127.0.0.1 at a port the kernel picks.
namespace kormilus::bench {

struct LoopbackListener {
    int socket = -1;
    std::uint16_t port = 0;
};

// A listening socket for one client; a benchmark without it measures nothing,
// so a failure ends the program, named by `who`.
inline LoopbackListener listenOnLoopback(const char* who) {
    LoopbackListener listener{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.socket < 0 ||
        ::bind(listener.socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener.socket, 1) != 0 ||
        ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror(who);
        std::abort();
    }
    listener.port = ntohs(address.sin_port);
    return listener;
}

}  // namespace kormilus::bench
