/*
 * Copies an input stream to an output stream one pooled large buffer at a time until a read
 * returns zero, and returns the byte count.
 */
#include "orrin_stream_util.h"

#include "orrin_large_fixed_buffer_pool.h"

namespace orrin {

uint64_t StreamUtil::copy(Ostream& out, Istream& in)
{
    LargeFixedBufferPool::ScopedBuffer buffer;
    uint64_t total = 0;
    if (in.isEnd())
        return 0;
    for (;;) {
        uint32_t n = in.read(buffer.data, LargeFixedBuffer::SIZE);
        if (n == 0)
            return total;
        out.write(buffer.data, n);
        total += n;
    }
}

} // namespace orrin
