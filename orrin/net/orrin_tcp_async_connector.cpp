/*
 * Connects to one named host without blocking. start begins resolution. The caller then repeatedly
 * registers events, waits up to getTimeout and calls process until process returns a non-null
 * result. Resolved addresses become per-address connect attempts, with at most limit of them
 * running at once; the rest wait in queue and start as running ones fail. The first attempt to
 * succeed wins: its socket is wrapped in a TcpConnection inside an InfoWrappingTwoWaySession that
 * carries the host name, and the other attempts are dropped. After a failure, throwException uses
 * the state bits to tell a resolution failure from a connection failure.
 */
#include "orrin_tcp_async_connector.h"

#include "orrin_info_wrapping_two_way_session.h"
#include "orrin_system.h"
#include "orrin_tcp_connection.h"

#include <sys/socket.h>

namespace orrin {

// state starts at 0, which getPhase and throwException read as never started.
TcpAsyncConnector::TcpAsyncConnector(const InetNamePort& host, int addressFamily, uint32_t timeoutMs)
    : state(0), limit(ATTEMPT_LIMIT), family(addressFamily), timeout(timeoutMs), target(host)
{
}

TcpAsyncConnector::~TcpAsyncConnector() {}

// Returns false only when failure is already certain: resolution finished at once with no address,
// or no address could be started or queued. The session, socket and both lists are reset first, so
// start can be called again on the same object.
bool TcpAsyncConnector::start(uint64_t nowMs)
{
    session.release();
    socket = SocketHandle();
    queue.clear();
    running.clear();
    state = STATE_STARTED | STATE_RESOLVING;
    batch.clear();
    const bool over = resolver.start(&batch, nowMs, target.getName(), target.getPort(), 0, family, SOCK_STREAM);
    if (over) {
        state &= ~STATE_RESOLVING;
        resolver.reset();
        if (batch.isEmpty())
            return false;
        state |= STATE_CONNECTING;
        // Nonzero means at least one attempt is running or queued; for example, three addresses
        // whose starts all fail give 0, and start returns false.
        return addConnectors(nowMs) > 0;
    }
    // A lookup that is still pending may already have returned addresses, so connecting to them
    // overlaps with the rest of the lookup.
    if (!batch.isEmpty()) {
        state |= STATE_CONNECTING;
        addConnectors(nowMs);
    }
    return true;
}

// Counts the attempts kept. An attempt that fails to start while there is room is dropped. One
// created while running is full is queued unstarted, so its failure shows only later, in
// startQueued.
uint32_t TcpAsyncConnector::addConnectors(uint64_t nowMs)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < batch.size(); ++i) {
        SocketAddrAsyncConnectorPtr attempt = SocketAddrAsyncConnectorPtr::create(batch.at(i), timeout);
        if (running.size() >= limit) {
            queue.push_back(attempt);
            ++kept;
        } else if (attempt->start(nowMs)) {
            running.push_back(attempt);
            ++kept;
        }
    }
    return kept;
}

// Stops after the first successful start, so each failed attempt frees one slot for one
// replacement; queued attempts that fail to start are discarded along the way.
void TcpAsyncConnector::startQueued(uint64_t nowMs)
{
    while (!queue.empty()) {
        SocketAddrAsyncConnectorPtr attempt = queue.front();
        queue.pop_front();
        if (attempt->start(nowMs)) {
            running.push_back(attempt);
            return;
        }
    }
}

const bool* TcpAsyncConnector::process(uint64_t nowMs, const EventWaiter& waiter)
{
    if ((state & STATE_RESOLVING) != 0) {
        batch.clear();
        const bool over = resolver.process(&batch, nowMs, waiter);
        if (!batch.isEmpty()) {
            state |= STATE_CONNECTING;
            addConnectors(nowMs);
        }
        if (over) {
            state &= ~STATE_RESOLVING;
            resolver.reset();
        }
    }
    // With nothing running, the result depends on whether more addresses may arrive: nullptr while
    // still resolving, otherwise success only if a session was built.
    if (running.empty()) {
        if ((state & STATE_RESOLVING) != 0)
            return nullptr;
        return AsyncResult::of(!session.isNull());
    }
    for (auto it = running.begin(); it != running.end();) {
        SocketAddrAsyncConnectorPtr attempt = *it;
        const bool* result = attempt->process(nowMs, waiter);
        if (result == nullptr) {
            ++it;
            continue;
        }
        // On success state is cleared to 0 while session stays set; getPhase then reports 0, and
        // throwException raises ILLEGAL_STATE.
        if (*result) {
            socket = attempt->getSocket();
            smart_ptr<TcpConnection> connection = smart_ptr<TcpConnection>::create(socket);
            smart_ptr<InfoWrappingTwoWaySession> wrapper =
                smart_ptr<InfoWrappingTwoWaySession>::create(connection.staticCast<TwoWaySession>());
            wrapper->setHostName(target.getName());
            session = wrapper.staticCast<TwoWaySession>();
            running.clear();
            queue.clear();
            resolver.reset();
            state = 0;
            return AsyncResult::succeeded();
        }
        it = running.erase(it);
        startQueued(nowMs);
        // A newly started attempt goes to the end of the list and is
        // processed when the walk reaches it.
        if (running.empty())
            return (state & STATE_RESOLVING) != 0 ? nullptr : AsyncResult::failed();
    }
    return nullptr;
}

void TcpAsyncConnector::registerEvents(EventWaiter& waiter)
{
    if ((state & STATE_RESOLVING) != 0)
        resolver.registerEvents(waiter);
    for (const SocketAddrAsyncConnectorPtr& attempt : running)
        attempt->registerEvents(waiter);
}

// 0xFFFFFFFF means no pending deadline; otherwise this is the smallest wait any resolver or
// attempt asks for, so 250 and 40 give 40.
uint32_t TcpAsyncConnector::getTimeout(uint64_t nowMs)
{
    uint32_t nearest = 0xFFFFFFFF;
    if ((state & STATE_RESOLVING) != 0)
        nearest = resolver.getTimeout(nowMs);
    for (const SocketAddrAsyncConnectorPtr& attempt : running) {
        const uint32_t t = attempt->getTimeout(nowMs);
        if (t < nearest)
            nearest = t;
    }
    return nearest;
}

// Returns 0 when done or never started, 1 while only resolving, and 2 once any address has been
// handed to connect attempts.
int TcpAsyncConnector::getPhase()
{
    if (!session.isNull() || state == 0)
        return 0;
    return (state & STATE_CONNECTING) != 0 ? 2 : 1;
}

TwoWaySessionPtr TcpAsyncConnector::getSession()
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return session;
}

const SocketHandle& TcpAsyncConnector::getSocket() const
{
    if (socket.getDescriptor() == -1)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return socket;
}

// CONNECTING is tested before state == 0. A failed run that ever got an address reports
// CONNECT_FAILED, one that got none reports HOST_UNRESOLVED, and a connector that was never
// started reports ILLEGAL_STATE.
void TcpAsyncConnector::throwException()
{
    if (!session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    const cstring name = target.getName();
    if ((state & STATE_CONNECTING) != 0)
        ORRIN_RAISEF(ErrorCode::CONNECT_FAILED, "Unable to connect a host: %a:%u.", &name,
                     static_cast<uint32_t>(target.getPort()));
    if (state == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    ORRIN_RAISEF(ErrorCode::HOST_UNRESOLVED, "Unable to resolve a host: %a:%u.", &name,
                 static_cast<uint32_t>(target.getPort()));
}

} // namespace orrin
