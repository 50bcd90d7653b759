#ifndef ORRIN_TCP_ANY_HOSTS_ASYNC_CONNECTOR_H
#define ORRIN_TCP_ANY_HOSTS_ASYNC_CONNECTOR_H

#include "orrin_inet_name_port.h"
#include "orrin_tcp_hosts_async_connector.h"
#include "orrin_two_way_session_async_connector.h"

#include <cstdint>

namespace orrin {

// A TwoWaySessionAsyncConnector over TcpHostsAsyncConnector: one TCP
// session to whichever of several hosts connects first, all addresses
// raced at once. Once one connects, every other lookup and attempt ends
// and its socket is closed. One thread uses an object.
class TcpAnyHostsAsyncConnector : public TwoWaySessionAsyncConnector {
public:
    // Equal host and port entries merge; an empty list raises ErrorCode::ARGUMENT_REQUIRED.
    TcpAnyHostsAsyncConnector(const InetNamePortL& hosts, int family, uint32_t timeoutMs);
    ~TcpAnyHostsAsyncConnector() override = default;

    bool start(uint64_t nowMs) override;
    const bool* process(uint64_t nowMs, const EventWaiter& waiter) override;
    void registerEvents(EventWaiter& waiter) override { inner.registerEvents(waiter); }
    uint32_t getTimeout(uint64_t nowMs) override { return inner.getTimeout(nowMs); }
    int getPhase() override { return session.isNull() ? inner.getPhase() : 0; }
    // The session, socket and peer host of the winner; before a connection
    // each raises ErrorCode::ILLEGAL_STATE.
    TwoWaySessionPtr getSession() override;
    const SocketHandle& getSocket() const;
    const InetNamePort& getPeerHost() const;
    // After a failed connect: ErrorCode::HOST_UNRESOLVED "Unable to resolve hosts: %a." when
    // no address was found, ErrorCode::CONNECT_FAILED "Unable to connect hosts: %a." when none
    // connected (the hosts as "name:port, ..."); ErrorCode::NO_FAILURE "No error" after a
    // success; ErrorCode::ILLEGAL_STATE otherwise.
    void throwException() override;

    const InetNamePortS& getHosts() const { return hosts; }

private:
    InetNamePortS hosts;
    int family;
    uint32_t timeout;
    TcpHostsAsyncConnector inner;
    TwoWaySessionPtr session;
    SocketHandle socket;
    InetNamePort peerHost;
};

} // namespace orrin

#endif
