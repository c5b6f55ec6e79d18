// Preloaded into a program that bench/startup/measure.py counts the
// instructions of: the first write to a TCP socket (the first byte sent to the
// server) first calls kormilus_first_byte_mark, where callgrind is told to
// dump its counts (--dump-before). Both programs of the comparison write their
// first byte through write(2), as Qt's socket engine does.
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" __attribute__((noinline, visibility("default"))) void kormilus_first_byte_mark() {
    asm volatile("");
}

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data,
                                                                size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static bool marked = false;
    if (!marked) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            (peer.ss_family == AF_INET || peer.ss_family == AF_INET6)) {
            marked = true;
            kormilus_first_byte_mark();
        }
    }
    return real(fd, data, size);
}
