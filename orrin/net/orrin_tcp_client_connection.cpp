#include "orrin_tcp_client_connection.h"

#include "orrin_system.h"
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

bool TcpClientConnection::connectInternal(const InetNamePort& server, uint32_t timeoutMs, bool calmly)
{
    if (isOpened()) {
        if (calmly)
            return false;
        ORRIN_RAISE(0xAA025, "Socket is already created.");
    }
    TcpAsyncConnector connector(server, 0, timeoutMs);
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

bool TcpClientConnection::pryInfo(INFO key, void* out) const
{
    if (out == nullptr)
        ORRIN_RAISE(0xAA022, nullptr);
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
