/*
 * Presents a round buffer it does not own as an input stream. The stream is at its end whenever
 * the buffer is empty.
 */
#include "orrin_round_buffer_istream.h"

#include "orrin_system.h"

#include <cstring>

namespace orrin {

RoundBufferIstream::RoundBufferIstream(RoundBuffer* roundBuffer) : buffer(roundBuffer)
{
    if (buffer == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Round buffer is required.");
}

bool RoundBufferIstream::isEnd() const
{
    return buffer->isEmpty();
}

uint32_t RoundBufferIstream::read(uint8_t* data, uint32_t length)
{
    cbytes readable = buffer->getReadable();
    // Only the contiguous readable part is used, so a read may return less than is buffered when
    // the data wraps.
    uint32_t n = length < readable.length ? length : readable.length;
    if (n == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    std::memcpy(data, readable.data, n);
    buffer->skip(n);
    return n;
}

uint32_t RoundBufferIstream::skip(uint32_t length)
{
    cbytes readable = buffer->getReadable();
    // Skipping is limited to the contiguous part in the same way as read.
    return buffer->skip(length < readable.length ? length : readable.length);
}

} // namespace orrin
