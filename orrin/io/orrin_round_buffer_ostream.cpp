/*
 * Output stream that appends every post to a round buffer it does not own. The buffer grows, so
 * each request is taken whole.
 */
#include "orrin_round_buffer_ostream.h"

#include "orrin_system.h"

namespace orrin {

RoundBufferOstream::RoundBufferOstream(RoundBuffer* roundBuffer) : buffer(roundBuffer)
{
    if (buffer == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Round buffer is required.");
}

uint32_t RoundBufferOstream::post(const uint8_t* data, uint32_t length)
{
    buffer->write(data, length);
    return length;
}

void RoundBufferOstream::close() {}

void RoundBufferOstream::flush() {}

} // namespace orrin
