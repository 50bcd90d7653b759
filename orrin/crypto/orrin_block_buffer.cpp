/*
 * Keeps a cursor over a caller-owned byte area in one of two modes. In FILLING the cursor starts
 * at base and moves up as fill copies bytes in. In DRAINING the unread bytes sit at the end of the
 * area and the cursor moves up as drain copies them out. Both calls copy no more than what lies
 * between the cursor and the end, and they return how many bytes they moved.
 */
#include "orrin_block_buffer.h"

#include <cstring>

namespace orrin {

void BlockBuffer::startFilling(uint8_t* area, uint32_t size)
{
    mode = FILLING;
    base = area;
    capacity = size;
    cursor = area;
}

void BlockBuffer::startDraining(uint8_t* area, uint32_t size, uint32_t unread)
{
    mode = DRAINING;
    base = area;
    capacity = size;
    // With size 16 and unread 5, the cursor starts at offset 11, leaving five bytes to drain.
    cursor = area + (size - unread);
}

uint32_t BlockBuffer::fill(const uint8_t* src, uint32_t length)
{
    const uint32_t room = uint32_t(base + capacity - cursor);
    const uint32_t n = length < room ? length : room;
    if (n != 0) {
        memcpy(cursor, src, n);
        cursor += n;
    }
    return n;
}

uint32_t BlockBuffer::drain(uint8_t* dst, uint32_t length)
{
    const uint32_t left = uint32_t(base + capacity - cursor);
    const uint32_t n = length < left ? length : left;
    if (n != 0) {
        memcpy(dst, cursor, n);
        cursor += n;
    }
    return n;
}

uint32_t BlockBuffer::count() const
{
    return mode == FILLING ? uint32_t(cursor - base) : uint32_t(base + capacity - cursor);
}

void BlockBuffer::clear()
{
    cursor = mode == FILLING ? base : base + capacity;
}

bool BlockBuffer::isEmpty() const
{
    return cursor == (mode == FILLING ? base : base + capacity);
}

bool BlockBuffer::isFull() const
{
    return cursor == (mode == FILLING ? base + capacity : base);
}

} // namespace orrin
