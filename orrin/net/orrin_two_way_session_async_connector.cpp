/*
 * Drives a nonblocking connect to completion by repeatedly asking the connector what to watch,
 * waiting, and passing the result to process. Each round resets one EventWaiter, lets
 * registerEvents fill it and waits up to getTimeout(now); when nothing is registered, idleWait
 * sleeps or polls only the interruptor's descriptors. The loop ends when process returns a result
 * or the interruptor fires. connect ends a failed or interrupted attempt through throwException,
 * while connectCalmly reports it as false.
 */
#include "orrin_two_way_session_async_connector.h"

#include "orrin_platform.h"
#include "orrin_system.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace orrin {

namespace {

// Sleeps ms milliseconds or until the interruptor fires; true when it fired.
// An empty waiter returns at once, so the interruptor is polled here.
bool idleWait(uint32_t ms, EventInterruptor* interruptor)
{
    // With no interruptor to watch, only the timeout can end the wait, so an endless wait
    // (0xFFFFFFFF) would never return and is refused.
    if (interruptor == nullptr || (interruptor->getChannels().empty() && interruptor->getSockets().empty())) {
        if (ms == 0xFFFFFFFF)
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Connector is waiting for nothing.");
        Platform::sleep(ms);
        return false;
    }
    std::vector<pollfd> fds;
    fds.reserve(interruptor->getChannels().size() + interruptor->getSockets().size());
    for (int fd : interruptor->getChannels())
        fds.push_back(pollfd{fd, POLLIN, 0});
    for (const EventInterruptor::SocketEntry& socket : interruptor->getSockets()) {
        short wanted = 0;
        // Readable and peer-closed interest both map to POLLIN, since poll reports a closed peer
        // as readable.
        if ((socket.flags & (EventInterruptor::ON_READABLE | EventInterruptor::ON_PEER_CLOSED)) != 0)
            wanted |= POLLIN;
        if ((socket.flags & EventInterruptor::ON_WRITABLE) != 0)
            wanted |= POLLOUT;
        fds.push_back(pollfd{socket.fd, wanted, 0});
    }
    const uint64_t start = Platform::getMonotonicMsec();
    for (;;) {
        int wait = -1;
        // The remaining time is recomputed from start on every pass, so an EINTR retry does not
        // lengthen the wait; for example 500 ms with 120 elapsed polls for 380.
        if (ms != 0xFFFFFFFF) {
            const uint64_t elapsed = Platform::getMonotonicMsec() - start;
            wait = elapsed >= ms ? 0 : static_cast<int>(ms - elapsed);
        }
        const int rc = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), wait);
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        // A signal interruption retries the poll; any other error is raised.
        if (errno != EINTR)
            ORRIN_RAISE_SYSCALL(errno, "poll()", ErrorCode::WAIT_FAILED, NO_MESSAGE);
    }
}

} // namespace

void TwoWaySessionAsyncConnector::connect(EventInterruptor* interruptor)
{
    connectInternal(interruptor, false);
}

bool TwoWaySessionAsyncConnector::connectCalmly(EventInterruptor* interruptor)
{
    const bool* r = connectInternal(interruptor, true);
    return r != nullptr && *r;
}

const bool* TwoWaySessionAsyncConnector::connectInternal(EventInterruptor* interruptor, bool calmly)
{
    uint64_t now = Platform::getMonotonicMsec();
    const bool* r = nullptr;
    // When start returns false no waiting happens and r stays null, so the code below reports
    // failure.
    if (start(now)) {
        EventWaiter waiter;
        for (;;) {
            waiter.reset();
            registerEvents(waiter);
            const uint32_t timeout = getTimeout(now);
            bool interrupted;
            if (waiter.isEmpty()) {
                // A zero timeout with nothing registered goes straight to process without
                // sleeping.
                if (timeout == 0)
                    interrupted = false;
                else
                    interrupted = idleWait(timeout, interruptor);
            } else {
                waiter.wait(timeout, interruptor);
                // Without an interruptor the waiter's interrupted flag is not consulted.
                interrupted = interruptor != nullptr && waiter.isInterrupted();
            }
            if (interrupted) {
                if (calmly)
                    return nullptr;
                break;
            }
            now = Platform::getMonotonicMsec();
            r = process(now, waiter);
            if (r != nullptr)
                break;
        }
    }
    // Success requires r to point at true; a null or false result falls through to the failure
    // handling.
    if (r != nullptr && *r)
        return r;
    if (calmly)
        return AsyncResult::failed();
    throwException();
    // A connector whose throwException returns has broken its contract.
    ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
}

} // namespace orrin
