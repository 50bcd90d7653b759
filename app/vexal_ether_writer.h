#ifndef VEXAL_ETHER_WRITER_H
#define VEXAL_ETHER_WRITER_H

#include "orrin_critical_section.h"
#include "orrin_ethernet_message_writer.h"
#include "orrin_monotonic_clock.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace vexal {

// Frame sink with a line-speed throttle: a one-second byte budget. Frames go
// out at once until the budget of the current window is used up; the write
// that exhausts it returns only when the next window (or, for a frame larger
// than a second's budget, a later one) begins, and the part of the frame
// beyond the old budget is charged to the new window. A pause of a second or
// more starts a fresh window.
//
// The throttle lock is held through a whole throttled write, sleep included,
// so all writers that share one EtherWriter share its line speed. Writers in
// front of other writers take their locks in that order, never back.
class EtherWriter : public orrin::EthernetMessageWriter {
public:
    EtherWriter();
    ~EtherWriter() override;

    using orrin::EthernetMessageWriter::writeMessage;
    // Writes the frame through writeUncontrolledMessage, then waits as the
    // budget demands. With line speed 0 it reads no clock. Null frame with a
    // length raises orrin::ErrorCode::ARGUMENT_REQUIRED; errors of the sink pass through and leave the
    // window untouched.
    void writeMessage(const uint8_t* frame, uint32_t length) override;
    // Writes the frame at once, without throttling.
    virtual void writeUncontrolledMessage(const uint8_t* frame, uint32_t length) = 0;
    // Moves time forward by ms.
    virtual void drift(uint32_t ms) = 0;

    // Bits per second; 0 stops throttling. The current window is kept.
    void setLineSpeed(uint32_t bps);
    // The clock of the throttle and of real waits. By default the system
    // clock with a sleep that lasts its full length through signals but
    // ends early once a stop is requested (StopRequest), so that a stopped
    // run does not wait out a slow line. An empty pointer raises
    // orrin::ErrorCode::ARGUMENT_REQUIRED.
    void setClock(const orrin::MonotonicClockPtr& value);

protected:
    orrin::MonotonicClock& getClock() const { return *clock; }

private:
    orrin::CriticalSection throttleLock;
    uint32_t lineSpeed;
    // Start of the current window, in monotonic milliseconds.
    uint64_t windowStart;
    // Bytes still allowed in the current window.
    uint32_t windowBudget;
    orrin::MonotonicClockPtr clock;
};

typedef orrin::smart_ptr<EtherWriter> EtherWriterPtr;

} // namespace vexal

#endif
