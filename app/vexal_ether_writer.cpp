#include "vexal_ether_writer.h"

#include "vexal_stop_request.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace vexal {

EtherWriter::EtherWriter()
    : lineSpeed(0), windowStart(0), windowBudget(0), clock(StopRequest::getClock())
{
}

EtherWriter::~EtherWriter() {}

void EtherWriter::setLineSpeed(uint32_t bps)
{
    orrin::ScopedLock lock(throttleLock);
    lineSpeed = bps;
}

void EtherWriter::setClock(const orrin::MonotonicClockPtr& value)
{
    if (value.isNull())
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    orrin::ScopedLock lock(throttleLock);
    clock = value;
}

void EtherWriter::writeMessage(const uint8_t* frame, uint32_t length)
{
    if (frame == nullptr && length != 0)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    orrin::ScopedLock lock(throttleLock);
    if (lineSpeed == 0) {
        writeUncontrolledMessage(frame, length);
        return;
    }
    const uint64_t now = clock->getMsec();
    // Below 8 bits per second the budget would be 0 bytes; one byte a second
    // is the slowest pace there is.
    const uint32_t bytesPerSecond = lineSpeed < 8 ? 1 : lineSpeed / 8;
    writeUncontrolledMessage(frame, length);
    // Unsigned, so a window start ahead of now also opens a new window.
    if (now - windowStart >= 1000) {
        windowBudget = bytesPerSecond;
        windowStart = now;
    }
    if (windowBudget > length) {
        windowBudget -= length;
        return;
    }
    const uint32_t over = length - windowBudget;
    const uint32_t whole = over / bytesPerSecond;
    windowStart += 1000u * (1u + static_cast<uint64_t>(whole));
    windowBudget = bytesPerSecond - over % bytesPerSecond;
    if (now < windowStart)
        clock->sleep(static_cast<uint32_t>(windowStart - now));
}

} // namespace vexal
