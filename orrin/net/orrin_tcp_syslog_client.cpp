/*
 * Sends syslog lines over TCP through a TcpClientConnection wrapped in a
 * TimeoutControlledTwoWaySession and a CompanionOstream, all under one mutex. A failed write drops
 * the stream and records the time. Later sends reconnect according to reconnectInterval.
 */
#include "orrin_tcp_syslog_client.h"

#include "orrin_companion_ostream.h"
#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_tcp_client_connection.h"
#include "orrin_timeout_controlled_two_way_session.h"

#include <exception>

namespace orrin {

TcpSyslogClient::TcpSyslogClient(const InetNamePort& host, uint32_t timeoutMs, int32_t reconnectIntervalMs)
    : server(host), timeout(timeoutMs), lastFailure(0), reconnectInterval(reconnectIntervalMs)
{
    stream = createStream(server, timeout);
}

TcpSyslogClient::~TcpSyslogClient() {}

OstreamPtr TcpSyslogClient::createStream(const InetNamePort& server, uint32_t timeoutMs)
{
    TwoWaySessionPtr connection = smart_ptr<TcpClientConnection>::create(server, timeoutMs).staticCast<TwoWaySession>();
    TwoWaySessionPtr guarded =
        smart_ptr<TimeoutControlledTwoWaySession>::create(connection, timeoutMs).staticCast<TwoWaySession>();
    return smart_ptr<CompanionOstream>::create(guarded).staticCast<Ostream>();
}

bool TcpSyslogClient::isConnected()
{
    ScopedLock lock(mutex);
    return !stream.isNull();
}

void TcpSyslogClient::send(const cstring& line)
{
    ScopedLock lock(mutex);
    if (stream.isNull()) {
        if (reconnectInterval == NEVER_RECONNECT)
            return;
        // With an interval of 5000 and a failure at 10000 ms, a send at 12000 is dropped silently
        // and one at 15000 reconnects; an interval of 0 reconnects on every send.
        if (reconnectInterval != 0 &&
            Platform::getMonotonicMsec() - lastFailure < static_cast<uint64_t>(static_cast<uint32_t>(reconnectInterval)))
            return;
        stream = createStream(server, timeout);
    }
    try {
        // Each line is prefixed with its length and a space, the octet-counting framing of syslog
        // over TCP.
        stream->writef("%d %a", static_cast<int>(line.length), &line);
    } catch (const std::exception&) {
        lastFailure = Platform::getMonotonicMsec();
        // The error still reaches the caller; the next send decides whether to reconnect.
        stream.release();
        throw;
    }
}

} // namespace orrin
