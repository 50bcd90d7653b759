#ifndef ORRIN_SOCKET_ADDR_INFO_H
#define ORRIN_SOCKET_ADDR_INFO_H

#include <cstdint>

namespace orrin {

// One resolved socket address, laid out so that its address part can be
// handed to socket() and connect() unchanged: family (AF_INET or AF_INET6),
// socket type and protocol as requested, the platform socket address
// (zero-filled beyond the used part) and the number of its used bytes.
struct SocketAddrInfo {
    int32_t family;
    int32_t socktype;
    int32_t protocol;
    alignas(8) uint8_t address[128];
    uint32_t length;
};

} // namespace orrin

#endif
