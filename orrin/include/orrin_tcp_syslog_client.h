#ifndef ORRIN_TCP_SYSLOG_CLIENT_H
#define ORRIN_TCP_SYSLOG_CLIENT_H

#include "orrin_inet_name_port.h"
#include "orrin_noncopyable.h"
#include "orrin_ostream.h"
#include "orrin_primitive_mutex.h"
#include "orrin_syslog_client.h"

#include <cstdint>

namespace orrin {

// Delivers syslog lines to a server over one TCP connection, each framed by
// octet counting: the line's length in decimal, a space, the line, nothing
// after it. It connects in its constructor and keeps the connection while
// writes succeed; the first failed write drops it, and the reconnect
// interval decides when a later line may connect again. send holds the
// client's own mutex, reconnect included, so frames from several threads
// never interleave.
class TcpSyslogClient : public SyslogClient, private noncopyable {
public:
    // Reconnect interval: never reconnect after a failed write.
    static constexpr int32_t NEVER_RECONNECT = -1;

    // Connects to server (a host name goes through the system name
    // resolver) with timeoutMs for the connect and for every wait for
    // writability. reconnectIntervalMs: -1 never reconnect, 0 reconnect for
    // every line after a failure, > 0 only once that many milliseconds have
    // passed since the failure. Resolution and connection errors raise here:
    // "Unable to resolve a host: %a:%u." (ErrorCode::HOST_UNRESOLVED), "Unable to connect a
    // host: %a:%u." (ErrorCode::CONNECT_FAILED).
    TcpSyslogClient(const InetNamePort& server, uint32_t timeoutMs, int32_t reconnectIntervalMs = NEVER_RECONNECT);
    ~TcpSyslogClient() override;

    // Writes one frame. Without a connection the line is dropped silently
    // unless the interval allows a reconnect, whose failure raises. A failed
    // write ("Session timeout occured." ErrorCode::IO_TIMEOUT, "Outgoing stream is already
    // shutdown." ErrorCode::ALREADY_CLOSED, socket errors) drops the connection, records the
    // time and raises that error again.
    void send(const cstring& line) override;

    // The stream chain: a CompanionOstream over a TimeoutControlledTwoWaySession
    // over a TcpClientConnection connected to server.
    static OstreamPtr createStream(const InetNamePort& server, uint32_t timeoutMs);

    // True while a connection is held.
    bool isConnected();

private:
    PrimitiveMutex mutex;
    OstreamPtr stream;
    InetNamePort server;
    uint32_t timeout;
    uint64_t lastFailure;
    int32_t reconnectInterval;
};

typedef smart_ptr<TcpSyslogClient> TcpSyslogClientPtr;

} // namespace orrin

#endif
