#ifndef ORRIN_TCP_HOSTS_ASYNC_CONNECTOR_H
#define ORRIN_TCP_HOSTS_ASYNC_CONNECTOR_H

#include "orrin_event_waiter.h"
#include "orrin_inet_addr_port.h"
#include "orrin_inet_name_port.h"
#include "orrin_inet_sys_async_name_resolver.h"
#include "orrin_socket_addr_async_connector.h"
#include "orrin_socket_addr_info_array.h"
#include "orrin_socket_handle.h"
#include "orrin_two_way_session.h"

#include <cstdint>
#include <map>

namespace orrin {

// Connects to whichever of several hosts answers first: every host is
// resolved at once, each by its own system name resolver, and every
// distinct address and port found is tried at once (no limit), each with
// its own time-out. The first attempt found connected, in address order,
// wins. One thread uses an object, driven by a connect loop.
class TcpHostsAsyncConnector {
public:
    static constexpr uint32_t STATE_STARTED = 1;
    static constexpr uint32_t STATE_CONNECTING = 2; // at least one address was found
    static constexpr uint32_t STATE_CONNECTED = 4;

    TcpHostsAsyncConnector();
    virtual ~TcpHostsAsyncConnector();
    TcpHostsAsyncConnector(const TcpHostsAsyncConnector&) = delete;
    TcpHostsAsyncConnector& operator=(const TcpHostsAsyncConnector&) = delete;

    // Starts a connect; true while a lookup or an attempt is in progress.
    // An empty set raises ErrorCode::ARGUMENT_REQUIRED.
    bool init(const InetNamePortS& hosts, int family, uint32_t timeoutMs, uint64_t nowMs);
    // True when an attempt connected in this call.
    bool process(uint64_t nowMs, const EventWaiter& waiter);
    void registerEvents(EventWaiter& waiter);
    // The smallest time-out of the lookups and attempts, 0xFFFFFFFF without.
    uint32_t getTimeout(uint64_t nowMs);
    bool isInProgress() const { return !lookups.empty() || !attempts.empty(); }
    // 0 connected or not started, 2 addresses found, else 1 (resolving).
    int getPhase() const;
    uint32_t getState() const { return state; }
    uint32_t getAttemptCount() const { return static_cast<uint32_t>(attempts.size()); }

    // The winner's session, socket, host and address; before a connection
    // each raises ErrorCode::ILLEGAL_STATE.
    TwoWaySessionPtr getSession() const;
    const SocketHandle& getSocket() const;
    const InetNamePort& getPeerHost() const;
    const SocketAddrInfo& getAddrInfo() const;

    // Drops every lookup and attempt (closing their sockets), the hosts and
    // the winner; state, family and time-out 0.
    void clear();

private:
    typedef smart_ptr<InetSysAsyncNameResolver> ResolverPtr;

    void addConnectors(const InetNamePort& host, const SocketAddrInfoArray& batch, uint64_t nowMs);
    void requireConnected() const;

    uint32_t state;
    InetNamePortS hosts;
    int family;
    uint32_t timeout;
    std::map<InetAddrPort, InetNamePort, InetAddrPortCompPred> hostOf;
    SocketAddrInfoArray startBatch;
    SocketAddrInfoArray processBatch;
    std::map<InetNamePort, ResolverPtr, InetNamePortCompPred> lookups;
    std::map<InetAddrPort, SocketAddrAsyncConnectorPtr, InetAddrPortCompPred> attempts;
    TwoWaySessionPtr session;
    SocketHandle socket;
    SocketAddrInfo addrInfo;
    InetNamePort peerHost;
};

} // namespace orrin

#endif
