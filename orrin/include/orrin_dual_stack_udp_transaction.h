#ifndef ORRIN_DUAL_STACK_UDP_TRANSACTION_H
#define ORRIN_DUAL_STACK_UDP_TRANSACTION_H

#include "orrin_noncopyable.h"
#include "orrin_socket_handle.h"
#include "orrin_udp_pump.h"

#include <cstdint>

namespace orrin {

// A UDP pump over one IPv4 and one IPv6 socket (either may be missing):
// each datagram goes out on the socket of its destination's family (4-byte
// addresses on the IPv4 socket, 16-byte ones, IPv4-mapped included, on the
// IPv6 socket); receives and waits cover every held socket, taking the
// first ready one in list order. Waits use poll and survive signals.
//
// Errors: ErrorCode::UNSUPPORTED_METHOD "IPv4 stack is unavailable." / "IPv6 stack is
// unavailable." when the destination's family has no socket, ErrorCode::UNSUPPORTED_METHOD
// "Unsupported IP stack: iplen = %u." for another address length, ErrorCode::ARGUMENT_REQUIRED
// for null arguments; socket errors pass through from SocketHandle.
class DualStackUdpTransaction : public UdpPump, private noncopyable {
public:
    // An IPv6 socket ([::], IPV6_V6ONLY) and an IPv4 socket (0.0.0.0), both
    // on ephemeral ports, each left out when it cannot be had; with neither
    // the constructor raises.
    DualStackUdpTransaction();
    // Adopts the sockets as setSockets does.
    explicit DualStackUdpTransaction(const SocketHandleL& sockets);
    ~DualStackUdpTransaction() override = default;

    uint32_t writeEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to) override;
    uint32_t writeMsgEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to,
                        const SocketMsgPktInfo& info) override;
    uint32_t read(uint8_t* buf, uint32_t len, InetAddrPort* from) override;
    uint32_t peek(uint8_t* buf, uint32_t len, InetAddrPort* from) override;
    uint32_t readMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info) override;
    uint32_t peekMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info) override;
    bool wait(uint32_t* events, uint32_t timeoutMs) const override;
    uint32_t waitAndRead(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from) override;
    uint32_t waitAndPeek(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from) override;
    uint32_t waitAndWrite(const uint8_t* buf, uint32_t len, uint32_t timeoutMs, const InetAddrPort& to) override;
    uint32_t waitAndReadMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from,
                            SocketMsgPktInfo* info) override;
    uint32_t waitAndPeekMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from,
                            SocketMsgPktInfo* info) override;
    uint32_t waitAndWriteMsg(const uint8_t* buf, uint32_t len, uint32_t timeoutMs, const InetAddrPort& to,
                             const SocketMsgPktInfo& info) override;

    // Releases the held sockets and adopts one or two bound sockets, at most
    // one per family, and turns on packet information for each. An empty
    // list raises ErrorCode::ARGUMENT_REQUIRED; more than two ErrorCode::ARGUMENT_REQUIRED "Too many sockets are
    // specified."; two of one family ErrorCode::ILLEGAL_STATE "2 IPv4 sockets are
    // specified." / "2 IPv6 sockets are specified."; a local address of
    // another length ErrorCode::UNSUPPORTED_METHOD "Unsupported IP stack: iplen = %u."; a socket
    // without a local name raises from getsockname.
    virtual void setSockets(const SocketHandleL& sockets);
    virtual const SocketHandleL& getSockets() const { return sockets; }

    bool hasIpv4Socket() const { return ipv4.getDescriptor() != -1; }
    bool hasIpv6Socket() const { return ipv6.getDescriptor() != -1; }
    // The socket; ErrorCode::NOT_FOUND when it is not held.
    const SocketHandle& getIpv4Socket() const;
    const SocketHandle& getIpv6Socket() const;
    // The integer option on every held socket.
    void setOptionOfInt(int level, int name, int value);

private:
    // The socket for the destination's address length.
    const SocketHandle& selectSocket(const InetAddrPort& to) const;
    // The first socket ready for reading within the time-out, or an empty
    // handle on time-out.
    SocketHandle waitReadableSocket(uint32_t timeoutMs) const;
    uint32_t receive(const SocketHandle& socket, uint8_t* buf, uint32_t len, InetAddrPort* from,
                     SocketMsgPktInfo* info, bool peek) const;
    uint32_t waitAndReceive(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from,
                            SocketMsgPktInfo* info, bool peek);

    SocketHandleL sockets;
    SocketHandle ipv4;
    SocketHandle ipv6;
};

typedef smart_ptr<DualStackUdpTransaction> DualStackUdpTransactionPtr;

} // namespace orrin

#endif
