/*
 * Builds blocking all-or-nothing transfers and simple queries on the session's read, write,
 * pryInfo and wait calls. readFully and writeFully loop over partial transfers until every byte
 * has moved, and raise on a zero return; the cbytes write overload goes through writeFully.
 * getInfo raises NOT_FOUND when pryInfo fails.
 */
#include "orrin_two_way_session.h"

#include "orrin_system.h"

namespace orrin {

uint32_t TwoWaySession::readFully(uint8_t* buf, uint32_t len)
{
    uint32_t total = 0;
    while (total < len) {
        uint32_t n = read(buf + total, len - total);
        // A zero-byte read means the stream ended before len bytes arrived; the bytes already read
        // stay in buf.
        if (n == 0)
            ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
        total += n;
    }
    // Reaching here means total equals len; with len 0 the loop never runs and no read is made.
    return len;
}

uint32_t TwoWaySession::writeFully(const uint8_t* buf, uint32_t len)
{
    uint32_t total = 0;
    while (total < len) {
        uint32_t n = write(buf + total, len - total);
        // A peer that closed takes nothing; asking again would never end.
        if (n == 0)
            ORRIN_RAISE(ErrorCode::WRITE_FAILED, "Failed to write to the session.");
        total += n;
    }
    return len;
}

uint32_t TwoWaySession::write(const cbytes& data)
{
    return writeFully(data.data, data.length);
}

void TwoWaySession::getInfo(INFO key, void* out) const
{
    if (!pryInfo(key, out))
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "Unable to find the session info: %u.", static_cast<uint32_t>(key));
}

bool TwoWaySession::waitReadable(uint32_t timeoutMs) const
{
    uint32_t events = EVENT_READ;
    return wait(&events, timeoutMs);
}

bool TwoWaySession::waitWritable(uint32_t timeoutMs) const
{
    uint32_t events = EVENT_WRITE;
    return wait(&events, timeoutMs);
}

} // namespace orrin
