/*
 * Fills a fixed byte area first and sends whatever does not fit to a second stream, which the
 * constructor requires. The optional flag is cleared at construction and set once the area is
 * full. getRemaining shows the unused tail of the area.
 */
#include "orrin_switching_ostream.h"

#include "orrin_system.h"

#include <cstring>

namespace orrin {

SwitchingOstream::SwitchingOstream(const bytes& area, Ostream* secondStream, bool* switchedFlag)
    : next(area.data), free(area.length), second(secondStream), switched(switchedFlag)
{
    if (switched != nullptr)
        *switched = false;
    if (second == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Second output stream is required.");
}

uint32_t SwitchingOstream::post(const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t kept = 0;
    if (free > 0) {
        kept = length < free ? length : free;
        std::memcpy(next, data, kept);
        next += kept;
        free -= kept;
        if (free == 0 && switched != nullptr)
            *switched = true;
    }
    if (kept == length)
        return kept;
    // The overflow starts right after the kept bytes; e.g. with 10 free bytes, a 25-byte post
    // keeps 10 and writes 15 to the second stream.
    return kept + second->write(reinterpret_cast<const char*>(data + kept), length - kept);
}

void SwitchingOstream::close() {}

void SwitchingOstream::flush() {}

bytes SwitchingOstream::getRemaining() const
{
    return bytes(next, free);
}

} // namespace orrin
