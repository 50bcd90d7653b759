/*
 * Reads and skips from a pipe handle and stays ended once a non-empty request gets nothing.
 * Skipping reads into a pooled scratch buffer and throws the bytes away.
 */
#include "orrin_pipe_istream.h"

#include "orrin_large_fixed_buffer_pool.h"

namespace orrin {

PipeIstream::PipeIstream(const PipeHandle& handle) : pipe(handle), ended(false) {}

bool PipeIstream::isEnd() const
{
    return ended;
}

uint32_t PipeIstream::read(uint8_t* data, uint32_t length)
{
    if (ended)
        return 0;
    uint32_t n = pipe.read(data, length);
    // An empty request returning 0 is not taken as the end.
    if (n == 0 && length != 0)
        ended = true;
    return n;
}

uint32_t PipeIstream::skip(uint32_t length)
{
    if (ended)
        return 0;
    LargeFixedBufferPool::ScopedBuffer buffer;
    // At most one pooled buffer is skipped per call, so the return value can be smaller than
    // length.
    uint32_t n = pipe.read(buffer.data, length < LargeFixedBuffer::SIZE ? length : LargeFixedBuffer::SIZE);
    if (n == 0 && length != 0)
        ended = true;
    return n;
}

bool PipeIstream::readable()
{
    return pipe.readable();
}

PipeHandle PipeIstream::getPipeHandle() const
{
    return pipe;
}

} // namespace orrin
