#ifndef ORRIN_TWO_WAY_SESSION_ASYNC_CONNECTOR_H
#define ORRIN_TWO_WAY_SESSION_ASYNC_CONNECTOR_H

#include "orrin_async_result.h"
#include "orrin_event_interruptor.h"
#include "orrin_event_waiter.h"
#include "orrin_two_way_session.h"

#include <cstdint>

namespace orrin {

// A non-blocking state machine that produces a connected TwoWaySession: it
// registers the descriptors it waits for, names its next deadline and
// advances in process. connect and connectCalmly run any connector to its
// end in the calling thread.
class TwoWaySessionAsyncConnector {
public:
    virtual ~TwoWaySessionAsyncConnector() {}

    // Begins at monotonic time nowMs; false when it failed at once.
    virtual bool start(uint64_t nowMs) = 0;
    // Advances after a wait: null pending, else AsyncResult true or false.
    virtual const bool* process(uint64_t nowMs, const EventWaiter& waiter) = 0;
    // Adds every descriptor it waits for, with the events it needs.
    virtual void registerEvents(EventWaiter& waiter) = 0;
    // Milliseconds from nowMs until the earliest moment at which process
    // would act on a deadline (0 when it has come), 0xFFFFFFFF for none.
    virtual uint32_t getTimeout(uint64_t nowMs) = 0;
    // 0 nothing in progress, 1 resolving names, 2 connecting.
    virtual int getPhase() = 0;
    virtual TwoWaySessionPtr getSession() = 0;
    // Raises the exception that describes the failure.
    virtual void throwException() = 0;

    // Runs the loop; returns when connected, raises the connector's error
    // otherwise (an interruption raises it too).
    void connect(EventInterruptor* interruptor);
    // Runs the loop; true when connected, false when failed or interrupted.
    bool connectCalmly(EventInterruptor* interruptor);
    // The loop. Each round registers the connector's descriptors and waits
    // for them at most the connector's own time-out, asked afresh after every
    // process; with nothing registered it sleeps that time-out (or waits for
    // the interruptor), so it never spins. A connector that has neither a
    // descriptor nor a deadline while pending could never progress and
    // raises ErrorCode::ILLEGAL_STATE "Connector is waiting for nothing.". Returns AsyncResult
    // true on success; failure gives false (calmly) or throwException; an
    // interruption gives null (calmly) or throwException.
    const bool* connectInternal(EventInterruptor* interruptor, bool calmly);
};

} // namespace orrin

#endif
