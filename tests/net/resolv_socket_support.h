#ifndef TESTS_NET_RESOLV_SOCKET_SUPPORT_H
#define TESTS_NET_RESOLV_SOCKET_SUPPORT_H

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace resolv_test {

// A TCP socket bound to 127.0.0.1 on an ephemeral port; listening or not
// (a bound socket that does not listen makes its port refuse connections
// while no one else can take it).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sin;
        std::memset(&sin, 0, sizeof(sin));
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof(sin));
        if (listening)
            ::listen(fd, 16);
        socklen_t length = sizeof(sin);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &length);
        port = ntohs(sin.sin_port);
    }
    ~LoopbackPort() { ::close(fd); }
    // Accepts one pending connection; -1 when none.
    int accept() const { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
    int fd;
    uint16_t port;
};

// CPU time (user + system) this thread has used, in milliseconds.
inline uint64_t threadCpuMs()
{
    rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           static_cast<uint64_t>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Network setup for a namespace in which 10.9.0.1 exists as a neighbour
// that never answers: packets to it leave through a veth pair and are
// dropped at the far end.
inline const char* droppingNetworkSetup()
{
    return "ip link add v0 type veth peer name v1\n"
           "ip link set v0 up\n"
           "ip link set v1 up\n"
           "ip addr add 10.9.0.2/24 dev v0\n"
           "ip neigh add 10.9.0.1 lladdr 02:00:00:00:00:01 dev v0 nud permanent\n";
}

} // namespace resolv_test

#endif
