#ifndef ORRIN_TIMEOUT_CONTROLLED_TWO_WAY_SESSION_H
#define ORRIN_TIMEOUT_CONTROLLED_TWO_WAY_SESSION_H

#include "orrin_noncopyable.h"
#include "orrin_two_way_session.h"

#include <cstdint>

namespace orrin {

// Wraps a session and turns its event-style operations into blocking read
// and write that never wait longer than the time-out, and remembers which
// directions have ended. read and write wait for readiness, then make one
// once-call of the wrapped session; with a session whose once-calls do not
// block (TcpConnection), a stalled peer makes a write raise after the
// time-out instead of holding the caller.
//
// Errors: ErrorCode::ARGUMENT_REQUIRED for null arguments; ErrorCode::IO_TIMEOUT "Session timeout occured."
// when no readiness comes within the time-out; ErrorCode::ALREADY_CLOSED "Session has already
// been closed." after shutdown or close; ErrorCode::ALREADY_CLOSED "Outgoing stream is already
// shutdown." for output after the peer went away. Errors of the wrapped
// session pass through. One thread uses it at a time.
class TimeoutControlledTwoWaySession : public TwoWaySession, private noncopyable {
public:
    // State bits.
    static constexpr uint32_t STATE_INPUT_ENDED = 1;
    static constexpr uint32_t STATE_OUTPUT_ENDED = 2;
    static constexpr uint32_t STATE_CLOSED = 4;

    // A null session raises ErrorCode::ARGUMENT_REQUIRED "Session is required.". The time-out
    // (0xFFFFFFFF: none) bounds every blocking read and write.
    TimeoutControlledTwoWaySession(TwoWaySessionPtr session, uint32_t timeoutMs);
    ~TimeoutControlledTwoWaySession() override = default;

    // The wrapped close with the flag and release; nothing once released.
    void close(bool flag) override;
    void shutdown() override;
    // After the input ended: 0 with STATUS_CLOSED_BY_PEER without touching
    // the wrapped session; length 0: STATUS_NOT_READABLE.
    uint32_t readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    // Length 0: STATUS_NOT_WRITABLE; otherwise the wrapped writeOnce.
    uint32_t writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) override;
    void flushOnce(uint32_t* events, STATUS* status) override;
    // The next bytes within the time-out; 0, every time, once the peer has
    // ended its direction.
    uint32_t read(uint8_t* buf, uint32_t len) override;
    // The count the wrapped session took (possibly fewer than len) within
    // the time-out; 0 once when the peer is found gone, the output error
    // after that.
    uint32_t write(const uint8_t* buf, uint32_t len) override;
    using TwoWaySession::write;
    void flush() override;
    // False once closed.
    bool pryInfo(INFO key, void* out) const override;
    // True at once (events unchanged) once closed.
    bool wait(uint32_t* events, uint32_t timeoutMs) const override;

    uint32_t getState() const { return state; }

private:
    void requireOpen() const;
    void requireOutput() const;
    void markInputEnded();
    void markOutputEnded();

    TwoWaySessionPtr session;
    uint32_t timeoutMs;
    uint32_t state;
};

} // namespace orrin

#endif
