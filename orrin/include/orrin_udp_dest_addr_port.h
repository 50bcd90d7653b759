#ifndef ORRIN_UDP_DEST_ADDR_PORT_H
#define ORRIN_UDP_DEST_ADDR_PORT_H

#include "orrin_bytes.h"
#include "orrin_inet_addr_port.h"
#include "orrin_set.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// One place a UDP query goes to: an address and a port, plus whether the
// address is a broadcast address (which needs SO_BROADCAST to be sent to).
class UdpDestAddrPort : public InetAddrPort {
public:
    UdpDestAddrPort(const InetAddrPort& addrPort, bool broadcast) : InetAddrPort(addrPort), broadcast(broadcast) {}
    UdpDestAddrPort(const Bytes& addr, uint16_t port, bool broadcast) : InetAddrPort(addr, port), broadcast(broadcast)
    {
    }
    UdpDestAddrPort(const UdpDestAddrPort&) = default;
    UdpDestAddrPort& operator=(const UdpDestAddrPort&) = default;
    ~UdpDestAddrPort() override = default;

    bool isBroadcast() const { return broadcast; }

    // Address bytes as unsigned values (a proper prefix first), then the
    // ports as unsigned numbers, then the flag (false first). Negative, zero
    // or positive.
    int compare(const UdpDestAddrPort& other) const;
    bool operator==(const UdpDestAddrPort& other) const { return compare(other) == 0; }
    bool operator!=(const UdpDestAddrPort& other) const { return compare(other) != 0; }

    // InetAddrPort::toString with the flags, followed by ";broadcast" when
    // the flag is set.
    String toString(uint32_t flags) const;
    String toString() const { return toString(0); }

private:
    bool broadcast;
};

// Strict ordering of destinations by compare.
struct UdpDestAddrPortCompPred {
    bool operator()(const UdpDestAddrPort& a, const UdpDestAddrPort& b) const { return a.compare(b) < 0; }
};

typedef Set<UdpDestAddrPort, UdpDestAddrPortCompPred> UdpDestAddrPortS;

} // namespace orrin

#endif
