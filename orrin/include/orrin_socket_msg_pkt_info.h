#ifndef ORRIN_SOCKET_MSG_PKT_INFO_H
#define ORRIN_SOCKET_MSG_PKT_INFO_H

#include "orrin_bytes.h"

#include <cstdint>

namespace orrin {

// Packet information of a datagram (IP_PKTINFO / IPV6_PKTINFO): the
// interface index and the local address, 4 or 16 bytes. On receipt it tells
// which local address a datagram was sent to; on sending it chooses the
// source address and the outgoing interface.
class SocketMsgPktInfo {
public:
    SocketMsgPktInfo() : interfaceIndex(0) {}

    void setInterfaceIndex(uint32_t value) { interfaceIndex = value; }
    uint32_t getInterfaceIndex() const { return interfaceIndex; }
    void setAddress(const Bytes& value) { address = value; }
    const Bytes& getAddress() const { return address; }

private:
    uint32_t interfaceIndex;
    Bytes address;
};

} // namespace orrin

#endif
