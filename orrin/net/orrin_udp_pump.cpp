/*
 * Wraps the pump's writeEx and writeMsgEx with an argument check and cbytes overloads, and adds
 * single-event wait helpers. A null buffer is refused only when len is nonzero, so an empty
 * datagram may be sent from nullptr; the cbytes overloads pass pointer and length through without
 * the check.
 */
#include "orrin_udp_pump.h"

#include "orrin_system.h"

namespace orrin {

uint32_t UdpPump::write(const uint8_t* buf, uint32_t len, const InetAddrPort& to)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return writeEx(buf, len, to);
}

uint32_t UdpPump::write(const cbytes& data, const InetAddrPort& to)
{
    return writeEx(data.data, data.length, to);
}

uint32_t UdpPump::writeMsg(const uint8_t* buf, uint32_t len, const InetAddrPort& to, const SocketMsgPktInfo& info)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return writeMsgEx(buf, len, to, info);
}

uint32_t UdpPump::writeMsg(const cbytes& data, const InetAddrPort& to, const SocketMsgPktInfo& info)
{
    return writeMsgEx(data.data, data.length, to, info);
}

bool UdpPump::waitReadable(uint32_t timeoutMs) const
{
    uint32_t events = EVENT_READ;
    return wait(&events, timeoutMs);
}

bool UdpPump::waitWritable(uint32_t timeoutMs) const
{
    uint32_t events = EVENT_WRITE;
    return wait(&events, timeoutMs);
}

} // namespace orrin
