#ifndef ORRIN_UDP_SYSLOG_CLIENT_H
#define ORRIN_UDP_SYSLOG_CLIENT_H

#include "orrin_inet_addr_port.h"
#include "orrin_inet_name_port.h"
#include "orrin_noncopyable.h"
#include "orrin_syslog_client.h"
#include "orrin_udp_pump.h"

#include <cstdint>

namespace orrin {

// Sends each syslog line as one UDP datagram, whose payload is the line's
// bytes exactly, through a time-out pump over a dual-stack transaction.
// When the server's host name is resolved is chosen at construction; a line
// for which no address is known is dropped silently. Send errors raise:
// ErrorCode::IO_TIMEOUT "I/O timeout occured." when no socket becomes writable in time,
// ErrorCode::UNSUPPORTED_METHOD "IPv4 stack is unavailable." / "IPv6 stack is unavailable." when
// the address's family has no socket, and the socket's own errors.
class UdpSyslogClient : public SyslogClient, private noncopyable {
public:
    enum NAME_RESOLUTION {
        RESOLVE_AT_CONSTRUCTION = 0, // once, in the constructor, raising on failure
        RESOLVE_AT_FIRST_SEND = 1,   // at the first send; its outcome holds for good
        RESOLVE_UNTIL_SUCCESS = 2,   // at every send until one resolution succeeds
        RESOLVE_AT_EVERY_SEND = 3,   // at every send, nothing remembered
    };

    // Mode 0 resolves now (an unknown name raises ErrorCode::NOT_FOUND "Hostname not
    // found: '%s'"). The pump's sockets get SO_BROADCAST when broadcast is
    // set; socket creation failures raise. A host name holding a NUL byte
    // raises ErrorCode::INVALID_ARGUMENT at every resolution.
    UdpSyslogClient(const InetNamePort& server, bool broadcast, uint32_t timeoutMs, NAME_RESOLUTION mode);
    ~UdpSyslogClient() override = default;

    void send(const cstring& line) override;

    // The server address (empty until a resolution succeeded).
    const InetAddrPort& getServerAddr() const { return serverAddr; }

    // A time-out pump over a new dual-stack transaction.
    static UdpPumpPtr createPump(bool broadcast, uint32_t timeoutMs);

private:
    // Whether an address is known for this send, resolving as the mode says.
    bool prepareAddress();

    NAME_RESOLUTION mode;
    bool decided;
    String serverName;
    InetAddrPort serverAddr;
    UdpPumpPtr pump;
};

} // namespace orrin

#endif
