/*
 * Endless input stream whose bytes come from a randomizer, so isEnd is never true and every read
 * fills the whole request.
 */
#include "orrin_random_istream.h"

#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_system.h"

namespace orrin {

RandomIstream::RandomIstream(RandomizerPtr source) : randomizer(source)
{
    if (randomizer.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Randomizer is required.");
}

bool RandomIstream::isEnd() const
{
    return false;
}

uint32_t RandomIstream::read(uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    randomizer->generate(data, length);
    return length;
}

// Skipped bytes are still generated, in pooled-buffer pieces, so the randomizer's output moves on
// as if they had been read.
uint32_t RandomIstream::skip(uint32_t length)
{
    LargeFixedBufferPool::ScopedBuffer buffer;
    uint32_t left = length;
    while (left > 0) {
        uint32_t piece = left < LargeFixedBuffer::SIZE ? left : LargeFixedBuffer::SIZE;
        randomizer->generate(buffer.data, piece);
        left -= piece;
    }
    return length;
}

} // namespace orrin
