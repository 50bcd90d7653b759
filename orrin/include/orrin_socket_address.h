#ifndef ORRIN_SOCKET_ADDRESS_H
#define ORRIN_SOCKET_ADDRESS_H

#include <cstdint>
#include <sys/socket.h>

namespace orrin {

// A socket address as the system takes it: 128 bytes of storage holding a
// sockaddr_in (length 16) or sockaddr_in6 (length 28), and its length.
struct SocketAddress {
    alignas(8) uint8_t storage[128];
    uint32_t length;

    const struct sockaddr* get() const { return reinterpret_cast<const struct sockaddr*>(storage); }
    struct sockaddr* get() { return reinterpret_cast<struct sockaddr*>(storage); }
};

} // namespace orrin

#endif
