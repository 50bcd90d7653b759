#ifndef ORRIN_TCP_CLIENT_CONNECTION_H
#define ORRIN_TCP_CLIENT_CONNECTION_H

#include "orrin_inet_name_port.h"
#include "orrin_string.h"
#include "orrin_tcp_connection.h"

#include <cstdint>

namespace orrin {

// A TcpConnection that connects itself: the host (a name or numeric text)
// is resolved and its addresses are tried by a TcpAsyncConnector, driven in
// the calling thread with the time-out per attempt. It remembers the host
// and port it was asked to connect to and answers INFO_PEER_HOST and
// INFO_PEER_NAME_PORT with them.
//
// Connecting an open connection raises ErrorCode::ILLEGAL_STATE "Socket is already
// created." (the calm forms return false). Connection failures raise the
// connector's errors ("Unable to resolve a host: %a:%u." ErrorCode::HOST_UNRESOLVED, "Unable
// to connect a host: %a:%u." ErrorCode::CONNECT_FAILED); the calm forms return false and
// leave the connection closed.
class TcpClientConnection : public TcpConnection {
public:
    TcpClientConnection() = default;
    // Connects at once; a failure raises out of the constructor.
    TcpClientConnection(const InetNamePort& server, uint32_t timeoutMs);
    ~TcpClientConnection() override = default;

    virtual void connect(const String& host, uint16_t port, uint32_t timeoutMs);
    virtual void connect(const InetNamePort& server, uint32_t timeoutMs);
    virtual bool connectCalmly(const String& host, uint16_t port, uint32_t timeoutMs);
    virtual bool connectCalmly(const InetNamePort& server, uint32_t timeoutMs);
    // Connects to whichever of the servers answers first, all their
    // addresses raced at once; errors as TcpAnyHostsAsyncConnector's.
    virtual void connectEx(const InetNamePortL& servers, uint32_t timeoutMs);
    virtual bool connectExCalmly(const InetNamePortL& servers, uint32_t timeoutMs);

    // Keys 4 and 5 from the peer name (false while none is stored); the
    // others as TcpConnection. A null out raises ErrorCode::ARGUMENT_REQUIRED.
    bool pryInfo(INFO key, void* out) const override;

    // The host and port connected to; empty until a connect succeeded.
    const InetNamePort& getPeerName() const { return peerName; }

private:
    bool connectInternal(const InetNamePort& server, uint32_t timeoutMs, bool calmly);
    bool connectAnyInternal(const InetNamePortL& servers, uint32_t timeoutMs, bool calmly);
    // False (calmly) or a raise when a socket is already held.
    bool checkNotOpened(bool calmly) const;
    // Runs the connector; on success takes its socket and peer host.
    template <class Connector>
    bool adoptConnection(Connector& connector, bool calmly);

    InetNamePort peerName;
};

typedef smart_ptr<TcpClientConnection> TcpClientConnectionPtr;

} // namespace orrin

#endif
