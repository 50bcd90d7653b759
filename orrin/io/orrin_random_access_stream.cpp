/*
 * Builds start, end, relative and absolute moves on top of a subclass's signed seek(offset,
 * whence). Because seek offsets are int64_t, unsigned distances larger than INT64_MAX are split
 * into several relative seeks of at most INT64_MAX each.
 */
#include "orrin_random_access_stream.h"

namespace orrin {

namespace {

// The largest single step one seek can take in either direction.
constexpr uint64_t STEP = INT64_MAX;

} // namespace

uint64_t RandomAccessStream::tell()
{
    return seek(0, 1);
}

// Example: position 2^64-1 seeks to 2^63-1, leaving 2^63. That is more than one step, so it moves
// another 2^63-1 and then the final 1. No more than three seeks are ever needed.
uint64_t RandomAccessStream::seekTo(uint64_t position)
{
    if (position <= STEP)
        return seek(static_cast<int64_t>(position), 0);
    seek(INT64_MAX, 0);
    uint64_t rest = position - STEP;
    if (rest > STEP) {
        seek(INT64_MAX, 1);
        rest -= STEP;
    }
    return seek(static_cast<int64_t>(rest), 1);
}

uint64_t RandomAccessStream::rewind()
{
    seek(0, 0);
    return 0;
}

// Moving back 0 only reports the current position.
uint64_t RandomAccessStream::seekBackward(uint64_t count)
{
    if (count == 0)
        return seek(0, 1);
    while (count > STEP) {
        seek(-INT64_MAX, 1);
        count -= STEP;
    }
    return seek(-static_cast<int64_t>(count), 1);
}

uint64_t RandomAccessStream::seekToEnd()
{
    return seek(0, 2);
}

uint64_t RandomAccessStream::seekForward(uint64_t count)
{
    if (count == 0)
        return seek(0, 1);
    while (count > STEP) {
        seek(INT64_MAX, 1);
        count -= STEP;
    }
    return seek(static_cast<int64_t>(count), 1);
}

} // namespace orrin
