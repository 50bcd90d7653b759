/*
 * Sends and receives UDP datagrams over up to two sockets, one per IP family, told apart by
 * address byte length: 4 for IPv4, 16 for IPv6. setSockets sorts the given handles into the ipv4
 * and ipv6 slots and turns on packet-info reception. Sends pick a slot through selectSocket from
 * the destination address. Reads wait on the whole socket list through SocketApi::select and take
 * from whichever socket becomes readable. The plain read methods wait without limit, while the
 * waitAnd methods take a timeout and return 0 when nothing happens in time.
 */
#include "orrin_dual_stack_udp_transaction.h"

#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace orrin {

// The sockets come from SocketApi::openDualStackSockets, so the families available depend on what
// that call returns.
DualStackUdpTransaction::DualStackUdpTransaction()
{
    setSockets(SocketApi::openDualStackSockets(SOCK_DGRAM, 0, 0));
}

DualStackUdpTransaction::DualStackUdpTransaction(const SocketHandleL& list)
{
    setSockets(list);
}

void DualStackUdpTransaction::setSockets(const SocketHandleL& list)
{
    // Clearing all three fields first means a raise below leaves the object with no sockets rather
    // than a half-updated set.
    ipv4 = SocketHandle();
    ipv6 = SocketHandle();
    sockets = SocketHandleL();
    if (list.size() == 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (list.size() > 2)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Too many sockets are specified.");
    SocketHandle v4;
    SocketHandle v6;
    for (const SocketHandle& socket : list) {
        // The family is read from the bound local address: 4 bytes for IPv4, 16 for IPv6; any
        // other length raises.
        uint32_t iplen = socket.getSockName().getAddr().length();
        if (iplen == 4) {
            // A descriptor of -1 marks an empty slot, so a second socket of the same family is
            // rejected.
            if (v4.getDescriptor() != -1)
                ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "2 IPv4 sockets are specified.");
            v4 = socket;
        } else if (iplen == 16) {
            if (v6.getDescriptor() != -1)
                ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "2 IPv6 sockets are specified.");
            v6 = socket;
        } else {
            ORRIN_RAISEF(ErrorCode::UNSUPPORTED_METHOD, "Unsupported IP stack: iplen = %u.", iplen);
        }
    }
    // Packet-info reception lets recvmsgpkt and peekmsgpkt report per-datagram interface and
    // address data through SocketMsgPktInfo.
    if (v4.getDescriptor() != -1)
        v4.setOptionOfInt(IPPROTO_IP, IP_PKTINFO, 1);
    if (v6.getDescriptor() != -1)
        v6.setOptionOfInt(IPPROTO_IPV6, IPV6_RECVPKTINFO, 1);
    ipv4 = v4;
    ipv6 = v6;
    sockets = list;
}

const SocketHandle& DualStackUdpTransaction::getIpv4Socket() const
{
    if (!hasIpv4Socket())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, NO_MESSAGE);
    return ipv4;
}

const SocketHandle& DualStackUdpTransaction::getIpv6Socket() const
{
    if (!hasIpv6Socket())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, NO_MESSAGE);
    return ipv6;
}

void DualStackUdpTransaction::setOptionOfInt(int level, int name, int value)
{
    for (const SocketHandle& socket : sockets)
        socket.setOptionOfInt(level, name, value);
}

// Chooses by destination address length, e.g. a 16-byte address picks ipv6. Raises if that family
// has no socket or the length is neither 4 nor 16.
const SocketHandle& DualStackUdpTransaction::selectSocket(const InetAddrPort& to) const
{
    uint32_t iplen = to.getAddr().length();
    if (iplen == 4) {
        if (!hasIpv4Socket())
            ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "IPv4 stack is unavailable.");
        return ipv4;
    }
    if (iplen == 16) {
        if (!hasIpv6Socket())
            ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "IPv6 stack is unavailable.");
        return ipv6;
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED_METHOD, "Unsupported IP stack: iplen = %u.", iplen);
}

uint32_t DualStackUdpTransaction::writeEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to)
{
    return selectSocket(to).sendto(buf, len, to);
}

uint32_t DualStackUdpTransaction::writeMsgEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to,
                                             const SocketMsgPktInfo& info)
{
    return selectSocket(to).sendmsgpkt(buf, len, to, info);
}

// Returns the socket that became readable, or a handle with descriptor -1 when the timeout passes.
SocketHandle DualStackUdpTransaction::waitReadableSocket(uint32_t timeoutMs) const
{
    return SocketApi::select(sockets, nullptr, EVENT_READ, timeoutMs);
}

uint32_t DualStackUdpTransaction::receive(const SocketHandle& socket, uint8_t* buf, uint32_t len,
                                          InetAddrPort* from, SocketMsgPktInfo* info, bool peek) const
{
    // A null info selects the plain from-address calls; peek leaves the datagram queued for the
    // next read.
    if (info == nullptr)
        return peek ? socket.peekfrom(buf, len, from) : socket.recvfrom(buf, len, from);
    return peek ? socket.peekmsgpkt(buf, len, from, info) : socket.recvmsgpkt(buf, len, from, info);
}

uint32_t DualStackUdpTransaction::read(uint8_t* buf, uint32_t len, InetAddrPort* from)
{
    // INFINITE makes this block until one of the sockets has a datagram.
    return receive(waitReadableSocket(INFINITE), buf, len, from, nullptr, false);
}

uint32_t DualStackUdpTransaction::peek(uint8_t* buf, uint32_t len, InetAddrPort* from)
{
    return receive(waitReadableSocket(INFINITE), buf, len, from, nullptr, true);
}

uint32_t DualStackUdpTransaction::readMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info)
{
    return receive(waitReadableSocket(INFINITE), buf, len, from, info, false);
}

uint32_t DualStackUdpTransaction::peekMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info)
{
    return receive(waitReadableSocket(INFINITE), buf, len, from, info, true);
}

// Only the low two bits of *events are passed as the request and kept from the ready set. On
// timeout false is returned and *events is left unchanged.
bool DualStackUdpTransaction::wait(uint32_t* events, uint32_t timeoutMs) const
{
    if (events == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t ready = 0;
    SocketHandle socket = SocketApi::select(sockets, &ready, *events & 3, timeoutMs);
    if (socket.getDescriptor() == -1)
        return false;
    *events = ready & 3;
    return true;
}

uint32_t DualStackUdpTransaction::waitAndReceive(uint8_t* buf, uint32_t len, uint32_t timeoutMs,
                                                 InetAddrPort* from, SocketMsgPktInfo* info, bool peek)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // On timeout the out-parameters are reset to an empty address and interface index 0, so
    // callers never see values from an earlier datagram.
    SocketHandle socket = waitReadableSocket(timeoutMs);
    if (socket.getDescriptor() == -1) {
        if (from != nullptr)
            *from = InetAddrPort();
        if (info != nullptr) {
            info->setInterfaceIndex(0);
            info->setAddress(Bytes());
        }
        return 0;
    }
    // A zero-length datagram also yields 0, the same value as the timeout path.
    return receive(socket, buf, len, from, info, peek);
}

uint32_t DualStackUdpTransaction::waitAndRead(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from)
{
    return waitAndReceive(buf, len, timeoutMs, from, nullptr, false);
}

uint32_t DualStackUdpTransaction::waitAndPeek(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from)
{
    return waitAndReceive(buf, len, timeoutMs, from, nullptr, true);
}

uint32_t DualStackUdpTransaction::waitAndReadMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs,
                                                 InetAddrPort* from, SocketMsgPktInfo* info)
{
    return waitAndReceive(buf, len, timeoutMs, from, info, false);
}

uint32_t DualStackUdpTransaction::waitAndPeekMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs,
                                                 InetAddrPort* from, SocketMsgPktInfo* info)
{
    return waitAndReceive(buf, len, timeoutMs, from, info, true);
}

uint32_t DualStackUdpTransaction::waitAndWrite(const uint8_t* buf, uint32_t len, uint32_t timeoutMs,
                                               const InetAddrPort& to)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Returning before selectSocket means a zero-length write never raises, even for an address of
    // an unsupported family.
    if (len == 0)
        return 0;
    const SocketHandle& socket = selectSocket(to);
    // Only the socket for the destination's family is waited on. If it does not become writable in
    // time, the result is 0 and nothing is sent.
    if (!socket.wait(EVENT_WRITE, timeoutMs))
        return 0;
    return socket.sendto(buf, len, to);
}

// Same steps as waitAndWrite, but sends through sendmsgpkt so info goes with the datagram.
uint32_t DualStackUdpTransaction::waitAndWriteMsg(const uint8_t* buf, uint32_t len, uint32_t timeoutMs,
                                                  const InetAddrPort& to, const SocketMsgPktInfo& info)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (len == 0)
        return 0;
    const SocketHandle& socket = selectSocket(to);
    if (!socket.wait(EVENT_WRITE, timeoutMs))
        return 0;
    return socket.sendmsgpkt(buf, len, to, info);
}

} // namespace orrin
