#ifndef ORRIN_SOCKET_ADDR_ASYNC_CONNECTOR_H
#define ORRIN_SOCKET_ADDR_ASYNC_CONNECTOR_H

#include "orrin_event_waiter.h"
#include "orrin_smart_ptr.h"
#include "orrin_socket_addr_info.h"
#include "orrin_socket_handle.h"

#include <cstdint>

namespace orrin {

// One non-blocking TCP connect to one resolved socket address, with a
// deadline. Network errors never raise: they end in STATE_FAILED with the
// cause. A connected socket is handed over in blocking mode.
class SocketAddrAsyncConnector {
public:
    enum STATE { STATE_IDLE = 0, STATE_CONNECTING = 1, STATE_CONNECTED = 2, STATE_FAILED = 3 };
    enum CAUSE { CAUSE_NONE = 0, CAUSE_SOCKET = 1, CAUSE_TIMEOUT = 2 };

    // timeoutMs 0xFFFFFFFF: no deadline.
    SocketAddrAsyncConnector(const SocketAddrInfo& target, uint32_t timeoutMs);
    ~SocketAddrAsyncConnector() {}

    // Opens a close-on-exec non-blocking socket and starts the connect; the
    // deadline is nowMs + the time-out. False (cause CAUSE_SOCKET, state
    // idle) when the socket cannot be opened or the connect fails at once.
    bool start(uint64_t nowMs);
    // While connecting: the socket for writability.
    void registerEvents(EventWaiter& waiter);
    // While connecting with a deadline: milliseconds from nowMs until the
    // first millisecond after the deadline, when process gives up (0 once
    // that has come); else 0xFFFFFFFF.
    uint32_t getTimeout(uint64_t nowMs);
    // Connected: true. Failed: false. Idle raises ErrorCode::ILLEGAL_STATE. Connecting: on
    // writability the connect's outcome (SO_ERROR and getpeername); without
    // it false once nowMs is past the deadline, else null.
    const bool* process(uint64_t nowMs, const EventWaiter& waiter);

    const SocketHandle& getSocket() const { return socket; }
    const SocketAddrInfo& getAddrInfo() const { return target; }
    int getState() const { return state; }
    int getCause() const { return cause; }

private:
    const bool* fail(int why);

    int state;
    int cause;
    SocketHandle socket;
    SocketAddrInfo target;
    uint32_t timeout;
    uint64_t deadline;
};

typedef smart_ptr<SocketAddrAsyncConnector> SocketAddrAsyncConnectorPtr;

} // namespace orrin

#endif
