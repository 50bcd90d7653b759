#ifndef ORRIN_TCP_ASYNC_CONNECTOR_H
#define ORRIN_TCP_ASYNC_CONNECTOR_H

#include "orrin_inet_name_port.h"
#include "orrin_inet_sys_async_name_resolver.h"
#include "orrin_list.h"
#include "orrin_socket_addr_async_connector.h"
#include "orrin_socket_addr_info_array.h"
#include "orrin_socket_handle.h"
#include "orrin_two_way_session_async_connector.h"

#include <cstdint>

namespace orrin {

// Opens one TCP connection to a host given by name (or numeric text) and
// port without blocking: the name goes through the system name resolver,
// the addresses are tried in the order they arrive, at most three at a
// time, each with its own time-out, and the first attempt found connected
// (in start order) wins. Driven by the loop of TwoWaySessionAsyncConnector;
// one thread uses it.
class TcpAsyncConnector : public TwoWaySessionAsyncConnector {
public:
    static constexpr uint32_t STATE_STARTED = 1;
    static constexpr uint32_t STATE_RESOLVING = 2;
    static constexpr uint32_t STATE_CONNECTING = 4;

    // family 0 any, 2 IPv4, 10 IPv6; timeoutMs per attempt (0xFFFFFFFF none).
    TcpAsyncConnector(const InetNamePort& target, int family, uint32_t timeoutMs);
    ~TcpAsyncConnector() override;

    // False when the connect failed at once (no address, or no attempt
    // could start).
    bool start(uint64_t nowMs) override;
    const bool* process(uint64_t nowMs, const EventWaiter& waiter) override;
    // The resolver's descriptors while it runs, then every running attempt's.
    void registerEvents(EventWaiter& waiter) override;
    // The nearest of the resolver's and the running attempts' time-outs.
    uint32_t getTimeout(uint64_t nowMs) override;
    // 0 connected or idle, 2 an address was found, 1 resolving.
    int getPhase() override;
    // The connected session (a TcpConnection that answers the peer-host
    // questions with the target's name); ErrorCode::ILLEGAL_STATE before a connect.
    TwoWaySessionPtr getSession() override;
    // With a session: ErrorCode::ILLEGAL_STATE. An address was found: ErrorCode::CONNECT_FAILED "Unable to
    // connect a host: %a:%u.". Never started: ErrorCode::ILLEGAL_STATE. Otherwise ErrorCode::HOST_UNRESOLVED
    // "Unable to resolve a host: %a:%u.".
    void throwException() override;

    // The connected socket (blocking mode); ErrorCode::ILLEGAL_STATE without one.
    const SocketHandle& getSocket() const;
    const InetNamePort& getPeerHost() const { return target; }
    uint32_t getState() const { return state; }
    // Attempts running now and waiting to start.
    uint32_t getRunningCount() const { return static_cast<uint32_t>(running.size()); }
    uint32_t getQueuedCount() const { return static_cast<uint32_t>(queue.size()); }

private:
    static constexpr uint32_t ATTEMPT_LIMIT = 3;

    uint32_t addConnectors(uint64_t nowMs);
    // Starts queued attempts until one runs or the queue is empty.
    void startQueued(uint64_t nowMs);

    uint32_t state;
    uint32_t limit;
    int family;
    uint32_t timeout;
    InetSysAsyncNameResolver resolver;
    SocketAddrInfoArray batch;
    List<SocketAddrAsyncConnectorPtr> queue;
    List<SocketAddrAsyncConnectorPtr> running;
    InetNamePort target;
    TwoWaySessionPtr session;
    SocketHandle socket;
};

} // namespace orrin

#endif
