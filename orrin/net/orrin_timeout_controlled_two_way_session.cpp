/*
 * Wraps another TwoWaySession to put a time-out on its blocking read and write. Each call waits
 * for readiness under one Deadline and retries the wrapped readOnce or writeOnce until bytes move,
 * the peer leaves, or the deadline passes and IO_TIMEOUT is raised. State bits record an ended
 * input, an ended output and a closed session. Once a direction has ended, calls on it return
 * end-of-stream or raise ALREADY_CLOSED without touching the wrapped session, and each ending is
 * logged as it is seen. The Once-style calls pass straight through after the same checks.
 */
#include "orrin_timeout_controlled_two_way_session.h"

#include "orrin_platform.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Reports only when getEnabledLogger returns a logger; the codes are passed through as given.
void logEnd(const char* function, const char* message)
{
    Logger* logger = System::getEnabledLogger(nullptr, 2, 0x2400);
    if (logger != nullptr)
        System::report(logger, 4, ErrorCode::ILLEGAL_STATE, 0x2400, __FILE_NAME__, __LINE__, function, message);
}

// Milliseconds left until the deadline, for one wait of a loop whose total
// the time-out bounds; INFINITE stays INFINITE.
class Deadline {
public:
    // end is unused for an infinite time-out; otherwise a 3000 ms time-out started at 1000 gives
    // an end of 4000.
    explicit Deadline(uint32_t timeoutMs)
        : timeoutMs(timeoutMs), end(timeoutMs == 0xFFFFFFFF ? 0 : Platform::getMonotonicMsec() + timeoutMs)
    {
    }
    uint32_t remaining() const
    {
        if (timeoutMs == 0xFFFFFFFF)
            return 0xFFFFFFFF;
        uint64_t now = Platform::getMonotonicMsec();
        // Continuing the example, at 3500 this gives 500, and from 4000 on it gives 0, so the next
        // wait has no time left.
        return now >= end ? 0 : static_cast<uint32_t>(end - now);
    }

private:
    uint32_t timeoutMs;
    uint64_t end;
};

} // namespace

TimeoutControlledTwoWaySession::TimeoutControlledTwoWaySession(TwoWaySessionPtr wrapped, uint32_t timeout)
    : session(wrapped), timeoutMs(timeout), state(0)
{
    if (session.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Session is required.");
}

void TimeoutControlledTwoWaySession::requireOpen() const
{
    if ((state & STATE_CLOSED) != 0)
        ORRIN_RAISE(ErrorCode::ALREADY_CLOSED, "Session has already been closed.");
}

void TimeoutControlledTwoWaySession::requireOutput() const
{
    if ((state & STATE_OUTPUT_ENDED) != 0)
        ORRIN_RAISE(ErrorCode::ALREADY_CLOSED, "Outgoing stream is already shutdown.");
    requireOpen();
}

void TimeoutControlledTwoWaySession::markInputEnded()
{
    state |= STATE_INPUT_ENDED;
    logEnd(__PRETTY_FUNCTION__, "Incoming stream is disconnected.");
}

void TimeoutControlledTwoWaySession::markOutputEnded()
{
    state |= STATE_OUTPUT_ENDED;
    logEnd(__PRETTY_FUNCTION__, "Outgoinig stream is disconnected.");
}

// The wrapped session is detached before its close runs, so a second close, even one reached from
// inside that call, returns at once.
void TimeoutControlledTwoWaySession::close(bool flag)
{
    if (session.isNull())
        return;
    TwoWaySessionPtr held = session;
    session = TwoWaySessionPtr();
    state = STATE_CLOSED;
    held->close(flag);
}

// Unlike close, shutdown keeps the wrapped session but marks this one closed, after which data
// calls raise ALREADY_CLOSED.
void TimeoutControlledTwoWaySession::shutdown()
{
    requireOpen();
    session->shutdown();
    state = STATE_CLOSED;
}

uint32_t TimeoutControlledTwoWaySession::readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status)
{
    if (events == nullptr || status == nullptr || (buf == nullptr && len != 0))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // An ended input is reported as STATUS_CLOSED_BY_PEER again without reading, even after close.
    if ((state & STATE_INPUT_ENDED) != 0) {
        *status = STATUS_CLOSED_BY_PEER;
        return 0;
    }
    requireOpen();
    // A zero-length read reports NOT_READABLE rather than the wrapped session's STATUS_NONE.
    if (len == 0) {
        *status = STATUS_NOT_READABLE;
        return 0;
    }
    uint32_t n = session->readOnce(buf, len, events, status);
    if (n == 0 && *status == STATUS_CLOSED_BY_PEER)
        markInputEnded();
    return n;
}

uint32_t TimeoutControlledTwoWaySession::writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events,
                                                   STATUS* status)
{
    if (events == nullptr || status == nullptr || (buf == nullptr && len != 0))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    requireOutput();
    if (len == 0) {
        *status = STATUS_NOT_WRITABLE;
        return 0;
    }
    return session->writeOnce(buf, len, events, status);
}

void TimeoutControlledTwoWaySession::flushOnce(uint32_t* events, STATUS* status)
{
    if (events == nullptr || status == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    requireOutput();
    session->flushOnce(events, status);
}

uint32_t TimeoutControlledTwoWaySession::read(uint8_t* buf, uint32_t len)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if ((state & STATE_INPUT_ENDED) != 0)
        return 0;
    requireOpen();
    if (len == 0)
        return 0;
    // As in write, one deadline bounds all retries. A readOnce that returns 0 without a peer close
    // loops back to wait with whatever time is left.
    Deadline deadline(timeoutMs);
    for (;;) {
        if (!session->waitReadable(deadline.remaining()))
            ORRIN_RAISE(ErrorCode::IO_TIMEOUT, "Session timeout occured.");
        uint32_t events = EVENT_READ;
        STATUS status = STATUS_NONE;
        uint32_t n = session->readOnce(buf, len, &events, &status);
        if (n != 0)
            return n;
        if (status == STATUS_CLOSED_BY_PEER) {
            markInputEnded();
            return 0;
        }
    }
}

uint32_t TimeoutControlledTwoWaySession::write(const uint8_t* buf, uint32_t len)
{
    if (buf == nullptr && len != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    requireOutput();
    if (len == 0)
        return 0;
    // One deadline for the whole call: readiness that a send then finds
    // gone again (the peer's window closed meanwhile) must not restart the
    // clock, or a stalled peer could keep the caller here for ever.
    Deadline deadline(timeoutMs);
    for (;;) {
        if (!session->waitWritable(deadline.remaining()))
            ORRIN_RAISE(ErrorCode::IO_TIMEOUT, "Session timeout occured.");
        uint32_t events = EVENT_WRITE;
        STATUS status = STATUS_NONE;
        uint32_t n = session->writeOnce(buf, len, &events, &status);
        if (n != 0)
            return n;
        if (status == STATUS_CLOSED_BY_PEER) {
            markOutputEnded();
            return 0;
        }
    }
}

void TimeoutControlledTwoWaySession::flush()
{
    requireOpen();
    session->flush();
}

// After close or shutdown no information is given.
bool TimeoutControlledTwoWaySession::pryInfo(INFO key, void* out) const
{
    if ((state & STATE_CLOSED) != 0)
        return false;
    return session->pryInfo(key, out);
}

// A closed session reports ready at once with events unchanged, so the caller goes on to a call
// that then reports the closure.
bool TimeoutControlledTwoWaySession::wait(uint32_t* events, uint32_t timeout) const
{
    if (events == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if ((state & STATE_CLOSED) != 0)
        return true;
    return session->wait(events, timeout);
}

} // namespace orrin
