/*
 * Connects by TCP to whichever host of a list succeeds first, wrapping a TcpHostsAsyncConnector
 * that does the resolving and connecting. start resets any earlier result and starts the inner
 * connector. process forwards events until the inner connector succeeds, then copies out the
 * socket, session and peer host and clears it. The getters work only after success, and
 * throwException turns a failure into an error that names every host.
 */
#include "orrin_tcp_any_hosts_async_connector.h"

#include "orrin_system.h"

#include <string>

namespace orrin {

TcpAnyHostsAsyncConnector::TcpAnyHostsAsyncConnector(const InetNamePortL& hostList, int familyArg,
                                                     uint32_t timeoutMs)
    : family(familyArg), timeout(timeoutMs)
{
    if (hostList.empty())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (const InetNamePort& host : hostList.getPayload())
        hosts.insert(host);
}

bool TcpAnyHostsAsyncConnector::start(uint64_t nowMs)
{
    session = TwoWaySessionPtr();
    socket = SocketHandle();
    peerHost.clear();
    return inner.init(hosts, family, timeout, nowMs);
}

const bool* TcpAnyHostsAsyncConnector::process(uint64_t nowMs, const EventWaiter& waiter)
{
    if (!session.isNull())
        return AsyncResult::succeeded();
    // A false inner result means failure only once the inner connector is no longer in progress;
    // otherwise nullptr keeps the loop waiting.
    if (!inner.process(nowMs, waiter))
        return inner.isInProgress() ? nullptr : AsyncResult::failed();
    socket = inner.getSocket();
    session = inner.getSession();
    peerHost = inner.getPeerHost();
    // The inner connector is cleared after its results are copied, so later calls return success
    // from the stored session.
    inner.clear();
    return AsyncResult::succeeded();
}

TwoWaySessionPtr TcpAnyHostsAsyncConnector::getSession()
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return session;
}

const SocketHandle& TcpAnyHostsAsyncConnector::getSocket() const
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return socket;
}

const InetNamePort& TcpAnyHostsAsyncConnector::getPeerHost() const
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    return peerHost;
}

void TcpAnyHostsAsyncConnector::throwException()
{
    if (!session.isNull())
        ORRIN_RAISE(ErrorCode::NO_FAILURE, "No error");
    // If the inner connector was never started, there is no failure to describe.
    if ((inner.getState() & TcpHostsAsyncConnector::STATE_STARTED) == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    std::string list;
    for (const InetNamePort& host : hosts) {
        if (!list.empty())
            list += ", ";
        list.append(host.getName().c_str(), host.getName().length());
        list += ":" + std::to_string(host.getPort());
    }
    // The inner phase picks the error, 2 for a failed connect and 1 for failed resolution; hosts
    // are listed as name:port joined by commas.
    switch (inner.getPhase()) {
    case 2: ORRIN_RAISEF(ErrorCode::CONNECT_FAILED, "Unable to connect hosts: %s.", list.c_str());
    case 1: ORRIN_RAISEF(ErrorCode::HOST_UNRESOLVED, "Unable to resolve hosts: %s.", list.c_str());
    default: ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    }
}

} // namespace orrin
