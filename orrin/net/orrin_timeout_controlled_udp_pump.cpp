/*
 * Puts a fixed time-out in front of another UdpPump. Each plain read, peek or write first waits
 * for readiness for up to timeoutMs and raises IO_TIMEOUT if none comes, then makes that one call
 * on the wrapped pump. wait and the wait-prefixed variants take their own timeout and pass
 * straight through, ignoring timeoutMs.
 */
#include "orrin_timeout_controlled_udp_pump.h"

#include "orrin_system.h"

namespace orrin {

TimeoutControlledUdpPump::TimeoutControlledUdpPump(UdpPumpPtr wrapped, uint32_t timeout)
    : pump(wrapped), timeoutMs(timeout)
{
    if (pump.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "UDP pump is required.");
}

// Readiness is checked once; the call that follows gets no further time-out from this wrapper.
void TimeoutControlledUdpPump::awaitReadable() const
{
    if (!waitReadable(timeoutMs))
        ORRIN_RAISE(ErrorCode::IO_TIMEOUT, "I/O timeout occured.");
}

void TimeoutControlledUdpPump::awaitWritable() const
{
    if (!waitWritable(timeoutMs))
        ORRIN_RAISE(ErrorCode::IO_TIMEOUT, "I/O timeout occured.");
}

// writeEx and writeMsgEx send to an explicit destination after the writable wait and return the
// wrapped pump's byte count.
uint32_t TimeoutControlledUdpPump::writeEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to)
{
    awaitWritable();
    return pump->write(buf, len, to);
}

uint32_t TimeoutControlledUdpPump::writeMsgEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to,
                                              const SocketMsgPktInfo& info)
{
    awaitWritable();
    return pump->writeMsg(buf, len, to, info);
}

uint32_t TimeoutControlledUdpPump::read(uint8_t* buf, uint32_t len, InetAddrPort* from)
{
    awaitReadable();
    return pump->read(buf, len, from);
}

// Peek variants wait the same way as reads; whether the datagram is consumed is left to the
// wrapped pump.
uint32_t TimeoutControlledUdpPump::peek(uint8_t* buf, uint32_t len, InetAddrPort* from)
{
    awaitReadable();
    return pump->peek(buf, len, from);
}

uint32_t TimeoutControlledUdpPump::readMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info)
{
    awaitReadable();
    return pump->readMsg(buf, len, from, info);
}

uint32_t TimeoutControlledUdpPump::peekMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info)
{
    awaitReadable();
    return pump->peekMsg(buf, len, from, info);
}

// Passes the caller's timeout unchanged; timeoutMs applies only to the methods above that do their
// own wait.
bool TimeoutControlledUdpPump::wait(uint32_t* events, uint32_t timeout) const
{
    return pump->wait(events, timeout);
}

uint32_t TimeoutControlledUdpPump::waitAndRead(uint8_t* buf, uint32_t len, uint32_t timeout, InetAddrPort* from)
{
    return pump->waitAndRead(buf, len, timeout, from);
}

uint32_t TimeoutControlledUdpPump::waitAndPeek(uint8_t* buf, uint32_t len, uint32_t timeout, InetAddrPort* from)
{
    return pump->waitAndPeek(buf, len, timeout, from);
}

uint32_t TimeoutControlledUdpPump::waitAndWrite(const uint8_t* buf, uint32_t len, uint32_t timeout,
                                                const InetAddrPort& to)
{
    return pump->waitAndWrite(buf, len, timeout, to);
}

uint32_t TimeoutControlledUdpPump::waitAndReadMsg(uint8_t* buf, uint32_t len, uint32_t timeout,
                                                  InetAddrPort* from, SocketMsgPktInfo* info)
{
    return pump->waitAndReadMsg(buf, len, timeout, from, info);
}

uint32_t TimeoutControlledUdpPump::waitAndPeekMsg(uint8_t* buf, uint32_t len, uint32_t timeout,
                                                  InetAddrPort* from, SocketMsgPktInfo* info)
{
    return pump->waitAndPeekMsg(buf, len, timeout, from, info);
}

uint32_t TimeoutControlledUdpPump::waitAndWriteMsg(const uint8_t* buf, uint32_t len, uint32_t timeout,
                                                   const InetAddrPort& to, const SocketMsgPktInfo& info)
{
    return pump->waitAndWriteMsg(buf, len, timeout, to, info);
}

} // namespace orrin
