/*
 * Races connections to several hosts at once. init starts one resolver per host. Each batch of
 * addresses, whether returned at once or later by process, becomes connect attempts keyed by
 * address, and hostOf records which host produced each address so the winner can report the name
 * it was reached under. process polls pending lookups first, then attempts. The first success
 * builds the session, records the socket, address info and peer host, sets STATE_CONNECTED and
 * makes process return true. clear returns the object to a reusable state.
 */
#include "orrin_tcp_hosts_async_connector.h"

#include "orrin_info_wrapping_two_way_session.h"
#include "orrin_socket_api.h"
#include "orrin_system.h"
#include "orrin_tcp_connection.h"

#include <cstring>
#include <sys/socket.h>

namespace orrin {

TcpHostsAsyncConnector::TcpHostsAsyncConnector() : state(0), family(0), timeout(0)
{
    std::memset(&addrInfo, 0, sizeof(addrInfo));
}

TcpHostsAsyncConnector::~TcpHostsAsyncConnector()
{
    lookups.clear();
    attempts.clear();
}

// Raises on an empty set. Resolvers that finish inside start are not kept, so lookups holds only
// pending ones. The result is isInProgress once every host has been started.
bool TcpHostsAsyncConnector::init(const InetNamePortS& hostSet, int familyArg, uint32_t timeoutMs, uint64_t nowMs)
{
    if (hostSet.empty())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    hosts = hostSet;
    family = familyArg;
    timeout = timeoutMs;
    session = TwoWaySessionPtr();
    socket = SocketHandle();
    peerHost.clear();
    attempts.clear();
    state = STATE_STARTED;
    lookups.clear();
    for (const InetNamePort& host : hosts) {
        ResolverPtr resolver = ResolverPtr::create();
        startBatch.clear();
        const bool over = resolver->start(&startBatch, nowMs, host.getName(), host.getPort(), 0, family, SOCK_STREAM);
        if (!over)
            lookups[host] = resolver;
        if (!startBatch.isEmpty()) {
            state |= STATE_CONNECTING;
            addConnectors(host, startBatch, nowMs);
        }
    }
    return isInProgress();
}

// An address whose attempt fails to start gets no entry in hostOf or attempts.
void TcpHostsAsyncConnector::addConnectors(const InetNamePort& host, const SocketAddrInfoArray& batch,
                                           uint64_t nowMs)
{
    for (uint32_t i = 0; i < batch.size(); ++i) {
        SocketAddrAsyncConnectorPtr attempt = SocketAddrAsyncConnectorPtr::create(batch.at(i), timeout);
        if (!attempt->start(nowMs))
            continue;
        // The key comes from the raw sockaddr, so two hosts that resolve to the same address and
        // port share one key; emplace keeps the first host's name and attempt.
        const InetAddrPort key =
            SocketApi::makeAddrPort(*reinterpret_cast<const struct sockaddr*>(batch.at(i).address));
        hostOf.emplace(key, host);
        // A second producer of the same address only closes its socket.
        attempts.emplace(key, attempt);
    }
}

bool TcpHostsAsyncConnector::process(uint64_t nowMs, const EventWaiter& waiter)
{
    // A lookup is erased once it reports done, after its last batch has been turned into attempts.
    for (auto it = lookups.begin(); it != lookups.end();) {
        processBatch.clear();
        const bool over = it->second->process(&processBatch, nowMs, waiter);
        if (!processBatch.isEmpty()) {
            state |= STATE_CONNECTING;
            addConnectors(it->first, processBatch, nowMs);
        }
        it = over ? lookups.erase(it) : std::next(it);
    }
    for (auto it = attempts.begin(); it != attempts.end();) {
        const bool* result = it->second->process(nowMs, waiter);
        if (result == nullptr) {
            ++it;
            continue;
        }
        // A failed attempt is dropped, and the walk continues with the next one.
        if (!*result) {
            it = attempts.erase(it);
            continue;
        }
        peerHost = hostOf[it->first];
        socket = it->second->getSocket();
        addrInfo = it->second->getAddrInfo();
        smart_ptr<TcpConnection> connection = smart_ptr<TcpConnection>::create(socket);
        smart_ptr<InfoWrappingTwoWaySession> wrapper =
            smart_ptr<InfoWrappingTwoWaySession>::create(connection.staticCast<TwoWaySession>());
        wrapper->setHostName(peerHost.getName());
        session = wrapper.staticCast<TwoWaySession>();
        // Only the winner is erased. The other attempts stay until clear or destruction, so
        // registerEvents and getTimeout still include them afterwards.
        attempts.erase(it);
        state |= STATE_CONNECTED;
        return true;
    }
    // false means no attempt has succeeded yet, whether or not any remain.
    return false;
}

void TcpHostsAsyncConnector::registerEvents(EventWaiter& waiter)
{
    for (auto& lookup : lookups)
        lookup.second->registerEvents(waiter);
    for (auto& attempt : attempts)
        attempt.second->registerEvents(waiter);
}

uint32_t TcpHostsAsyncConnector::getTimeout(uint64_t nowMs)
{
    uint32_t nearest = 0xFFFFFFFF;
    for (auto& lookup : lookups) {
        const uint32_t t = lookup.second->getTimeout(nowMs);
        nearest = t < nearest ? t : nearest;
    }
    for (auto& attempt : attempts) {
        const uint32_t t = attempt.second->getTimeout(nowMs);
        nearest = t < nearest ? t : nearest;
    }
    return nearest;
}

// Returns 0 when connected or never started, 1 while only resolving, and 2 once any batch has
// produced attempts.
int TcpHostsAsyncConnector::getPhase() const
{
    if ((state & STATE_CONNECTED) != 0 || state == 0)
        return 0;
    return (state & STATE_CONNECTING) != 0 ? 2 : 1;
}

void TcpHostsAsyncConnector::requireConnected() const
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
}

TwoWaySessionPtr TcpHostsAsyncConnector::getSession() const
{
    requireConnected();
    return session;
}

const SocketHandle& TcpHostsAsyncConnector::getSocket() const
{
    if (socket.getDescriptor() == -1)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return socket;
}

const InetNamePort& TcpHostsAsyncConnector::getPeerHost() const
{
    requireConnected();
    return peerHost;
}

// Valid only after a connection; before that, requireConnected raises ILLEGAL_STATE instead of
// returning the zeroed value set by the constructor.
const SocketAddrInfo& TcpHostsAsyncConnector::getAddrInfo() const
{
    requireConnected();
    return addrInfo;
}

void TcpHostsAsyncConnector::clear()
{
    lookups.clear();
    attempts.clear();
    hosts = InetNamePortS();
    session = TwoWaySessionPtr();
    socket = SocketHandle();
    peerHost.clear();
    state = 0;
    family = 0;
    timeout = 0;
    processBatch.clear();
}

} // namespace orrin
