/*
 * Connects one socket to a single resolved address without blocking, as a state machine driven by
 * an event loop. start opens the socket in non-blocking mode and begins the connect.
 * registerEvents and getTimeout tell the loop what to wait for. process settles the outcome as
 * connected, failed by socket error or failed by timeout. A timeout of 0xFFFFFFFF disables the
 * deadline.
 */
#include "orrin_socket_addr_async_connector.h"

#include "orrin_async_result.h"
#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <sys/socket.h>

namespace orrin {

SocketAddrAsyncConnector::SocketAddrAsyncConnector(const SocketAddrInfo& addr, uint32_t timeoutMs)
    : state(STATE_IDLE), cause(CAUSE_NONE), target(addr), timeout(timeoutMs), deadline(0)
{
}

bool SocketAddrAsyncConnector::start(uint64_t nowMs)
{
    state = STATE_IDLE;
    cause = CAUSE_NONE;
    // Earlier state and socket are dropped so start can be called again on the same object.
    socket = SocketHandle();
    if (socket.openCalmly(target.family, target.socktype, target.protocol)) {
        const int fd = socket.getDescriptor();
        if (SocketApi::ctrlBlockingCalmly(fd, false)) {
            const int rc =
                SocketApi::connectCalmly(fd, reinterpret_cast<const struct sockaddr*>(target.address), target.length);
            if (rc >= 0) {
                state = STATE_CONNECTING;
                deadline = nowMs + timeout;
                return true;
            }
        }
    }
    // On failure the state stays idle with cause set, so process must not follow a false start,
    // because it raises in the idle state.
    cause = CAUSE_SOCKET;
    socket = SocketHandle();
    return false;
}

void SocketAddrAsyncConnector::registerEvents(EventWaiter& waiter)
{
    if (state == STATE_CONNECTING)
        waiter.addWritable(socket.getDescriptor());
}

uint32_t SocketAddrAsyncConnector::getTimeout(uint64_t nowMs)
{
    if (timeout == 0xFFFFFFFF || state != STATE_CONNECTING)
        return 0xFFFFFFFF;
    // process gives up only once nowMs is past the deadline, so the wait must
    // reach the millisecond after it; waking earlier would only poll.
    if (nowMs > deadline)
        return 0;
    // With a deadline of 1000 and now at 990 this gives 11, waking at 1001, the first time process
    // sees the deadline passed.
    return static_cast<uint32_t>(deadline + 1 - nowMs);
}

const bool* SocketAddrAsyncConnector::fail(int why)
{
    state = STATE_FAILED;
    cause = why;
    return AsyncResult::failed();
}

const bool* SocketAddrAsyncConnector::process(uint64_t nowMs, const EventWaiter& waiter)
{
    switch (state) {
    case STATE_CONNECTED:
        return AsyncResult::succeeded();
    case STATE_FAILED:
        return AsyncResult::failed();
    case STATE_IDLE:
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    default:
        break;
    }
    const int fd = socket.getDescriptor();
    // Writability alone does not prove success: blocking mode is restored, SO_ERROR must be 0 and
    // the peer address must be known.
    if (waiter.isSocketWritable(fd)) {
        int error = 0;
        socklen_t length = sizeof(error);
        if (!SocketApi::ctrlBlockingCalmly(fd, true) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
            error != 0 || socket.getPeerNameCalmly().getAddr().isEmpty())
            return fail(CAUSE_SOCKET);
        state = STATE_CONNECTED;
        return AsyncResult::succeeded();
    }
    // The timeout is checked after writability, so a connection that completes late still
    // succeeds.
    if (timeout != 0xFFFFFFFF && deadline < nowMs)
        return fail(CAUSE_TIMEOUT);
    return nullptr;
}

} // namespace orrin
