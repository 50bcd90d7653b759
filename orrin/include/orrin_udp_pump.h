#ifndef ORRIN_UDP_PUMP_H
#define ORRIN_UDP_PUMP_H

#include "orrin_cbytes.h"
#include "orrin_inet_addr_port.h"
#include "orrin_smart_ptr.h"
#include "orrin_socket_msg_pkt_info.h"

#include <cstdint>

namespace orrin {

// A datagram endpoint: sends datagrams to an address, receives or peeks
// them with their sender, optionally with packet information (the local
// address and interface a datagram used), and waits for readiness. Events
// are 1 readable and 2 writable; time-outs are milliseconds, 0xFFFFFFFF
// waiting without limit. One thread uses a pump at a time.
class UdpPump {
public:
    static constexpr uint32_t EVENT_READ = 1;
    static constexpr uint32_t EVENT_WRITE = 2;
    static constexpr uint32_t INFINITE = 0xFFFFFFFF;

    // Send one datagram to `to` (with the packet information choosing the
    // source); the count sent.
    virtual uint32_t writeEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to) = 0;
    virtual uint32_t writeMsgEx(const uint8_t* buf, uint32_t len, const InetAddrPort& to,
                                const SocketMsgPktInfo& info) = 0;
    virtual ~UdpPump() {}

    // Receive or peek one datagram, waiting without limit; from (when
    // given) receives the sender.
    virtual uint32_t read(uint8_t* buf, uint32_t len, InetAddrPort* from) = 0;
    virtual uint32_t peek(uint8_t* buf, uint32_t len, InetAddrPort* from) = 0;
    // Null buf with a length raises ErrorCode::ARGUMENT_REQUIRED; else writeEx.
    virtual uint32_t write(const uint8_t* buf, uint32_t len, const InetAddrPort& to);
    virtual uint32_t write(const cbytes& data, const InetAddrPort& to);
    virtual uint32_t readMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info) = 0;
    virtual uint32_t peekMsg(uint8_t* buf, uint32_t len, InetAddrPort* from, SocketMsgPktInfo* info) = 0;
    // Null buf with a length raises ErrorCode::ARGUMENT_REQUIRED; else writeMsgEx.
    virtual uint32_t writeMsg(const uint8_t* buf, uint32_t len, const InetAddrPort& to,
                              const SocketMsgPktInfo& info);
    virtual uint32_t writeMsg(const cbytes& data, const InetAddrPort& to, const SocketMsgPktInfo& info);
    // *events holds the requested bits on entry and the ready bits on
    // return; false when the time-out passed first. Null events raises
    // ErrorCode::ARGUMENT_REQUIRED.
    virtual bool wait(uint32_t* events, uint32_t timeoutMs) const = 0;
    virtual bool waitReadable(uint32_t timeoutMs) const;
    virtual bool waitWritable(uint32_t timeoutMs) const;
    // Wait up to the time-out, then transfer one datagram; 0 on time-out
    // (the receive forms then clear from and info).
    virtual uint32_t waitAndRead(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from) = 0;
    virtual uint32_t waitAndPeek(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from) = 0;
    virtual uint32_t waitAndWrite(const uint8_t* buf, uint32_t len, uint32_t timeoutMs, const InetAddrPort& to) = 0;
    virtual uint32_t waitAndReadMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from,
                                    SocketMsgPktInfo* info) = 0;
    virtual uint32_t waitAndPeekMsg(uint8_t* buf, uint32_t len, uint32_t timeoutMs, InetAddrPort* from,
                                    SocketMsgPktInfo* info) = 0;
    virtual uint32_t waitAndWriteMsg(const uint8_t* buf, uint32_t len, uint32_t timeoutMs, const InetAddrPort& to,
                                     const SocketMsgPktInfo& info) = 0;
};

typedef smart_ptr<UdpPump> UdpPumpPtr;

} // namespace orrin

#endif
