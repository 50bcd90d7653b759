#ifndef ORRIN_RANDOM_ACCESS_STREAM_H
#define ORRIN_RANDOM_ACCESS_STREAM_H

#include <cstdint>

namespace orrin {

// Positioning of a stream. Whence: 0 from the start, 1 from the current
// position, 2 from the end; every seek rejects another value with ErrorCode::INVALID_ARGUMENT
// "Invalid seek mode: %d" and clamps the position to its valid range.
class RandomAccessStream {
public:
    virtual ~RandomAccessStream() {}

    // Moves the position and returns it.
    virtual uint64_t seek(int64_t offset, int whence) = 0;
    virtual uint64_t tell();
    // The unsigned forms move in signed steps of at most INT64_MAX.
    virtual uint64_t seekTo(uint64_t position);
    // Back to the start; returns 0.
    virtual uint64_t rewind();
    virtual uint64_t seekBackward(uint64_t count);
    // Returns the end position.
    virtual uint64_t seekToEnd();
    virtual uint64_t seekForward(uint64_t count);
};

} // namespace orrin

#endif
