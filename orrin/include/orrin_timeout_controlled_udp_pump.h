#ifndef ORRIN_TIMEOUT_CONTROLLED_UDP_PUMP_H
#define ORRIN_TIMEOUT_CONTROLLED_UDP_PUMP_H

#include "orrin_noncopyable.h"
#include "orrin_udp_pump.h"

#include <cstdint>

namespace orrin {

// Wraps a pump so that every plain send or receive first waits for
// readiness, raising ErrorCode::IO_TIMEOUT "I/O timeout occured." when none comes within
// the time-out. The wait and waitAnd operations carry their own time-out
// and are forwarded unchanged.
class TimeoutControlledUdpPump : public UdpPump, private noncopyable {
public:
    // A null pump raises ErrorCode::ARGUMENT_REQUIRED "UDP pump is required.".
    TimeoutControlledUdpPump(UdpPumpPtr pump, uint32_t timeoutMs);
    ~TimeoutControlledUdpPump() override = default;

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

    const UdpPumpPtr& getPump() const { return pump; }

private:
    void awaitReadable() const;
    void awaitWritable() const;

    UdpPumpPtr pump;
    uint32_t timeoutMs;
};

} // namespace orrin

#endif
