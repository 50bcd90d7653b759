/*
 * Blocking TCP client built on the asynchronous connectors. Each connect variant checks that no
 * socket is open, then drives a TcpAsyncConnector for one host or a TcpAnyHostsAsyncConnector for
 * a list, and adopts the winning socket together with the name of the host it reached. The Calmly
 * variants return false on failure, including an already-open socket, where the others raise.
 */
#include "orrin_tcp_client_connection.h"

#include "orrin_system.h"
#include "orrin_tcp_any_hosts_async_connector.h"
#include "orrin_tcp_async_connector.h"

namespace orrin {

TcpClientConnection::TcpClientConnection(const InetNamePort& server, uint32_t timeoutMs)
{
    connect(server, timeoutMs);
}

void TcpClientConnection::connect(const String& host, uint16_t port, uint32_t timeoutMs)
{
    connect(InetNamePort(host, port), timeoutMs);
}

void TcpClientConnection::connect(const InetNamePort& server, uint32_t timeoutMs)
{
    connectInternal(server, timeoutMs, false);
}

bool TcpClientConnection::connectCalmly(const String& host, uint16_t port, uint32_t timeoutMs)
{
    return connectCalmly(InetNamePort(host, port), timeoutMs);
}

bool TcpClientConnection::connectCalmly(const InetNamePort& server, uint32_t timeoutMs)
{
    return connectInternal(server, timeoutMs, true);
}

void TcpClientConnection::connectEx(const InetNamePortL& servers, uint32_t timeoutMs)
{
    connectAnyInternal(servers, timeoutMs, false);
}

bool TcpClientConnection::connectExCalmly(const InetNamePortL& servers, uint32_t timeoutMs)
{
    return connectAnyInternal(servers, timeoutMs, true);
}

// Returns true when a connect may proceed. If a socket is already open, it raises ILLEGAL_STATE
// unless calmly is set, in which case it returns false.
bool TcpClientConnection::checkNotOpened(bool calmly) const
{
    if (!isOpened())
        return true;
    if (!calmly)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Socket is already created.");
    return false;
}

// Works with either connector type because it uses only connect, connectCalmly, getSocket and
// getPeerHost. Nothing is adopted unless the connect reported success.
template <class Connector>
bool TcpClientConnection::adoptConnection(Connector& connector, bool calmly)
{
    if (calmly) {
        if (!connector.connectCalmly(nullptr))
            return false;
    } else {
        connector.connect(nullptr);
    }
    setSocket(connector.getSocket());
    peerName = connector.getPeerHost();
    return true;
}

bool TcpClientConnection::connectInternal(const InetNamePort& server, uint32_t timeoutMs, bool calmly)
{
    if (!checkNotOpened(calmly))
        return false;
    // Family 0 is the POSIX value of AF_UNSPEC, which leaves the address family to resolution.
    TcpAsyncConnector connector(server, 0, timeoutMs);
    return adoptConnection(connector, calmly);
}

bool TcpClientConnection::connectAnyInternal(const InetNamePortL& servers, uint32_t timeoutMs, bool calmly)
{
    if (!checkNotOpened(calmly))
        return false;
    TcpAnyHostsAsyncConnector connector(servers, 0, timeoutMs);
    return adoptConnection(connector, calmly);
}

// Peer host and name-port queries answer with the name that was dialed rather than the numeric
// address. When no name is stored they return false instead of falling back to TcpConnection.
bool TcpClientConnection::pryInfo(INFO key, void* out) const
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (key == INFO_PEER_HOST || key == INFO_PEER_NAME_PORT) {
        if (peerName.getName().isEmpty())
            return false;
        if (key == INFO_PEER_HOST)
            *static_cast<String*>(out) = peerName.getName();
        else
            *static_cast<InetNamePort*>(out) = peerName;
        return true;
    }
    return TcpConnection::pryInfo(key, out);
}

} // namespace orrin
