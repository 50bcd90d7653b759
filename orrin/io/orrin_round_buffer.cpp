/*
 * Growable circular byte queue. It holds count bytes starting at readPtr inside the storage from
 * base to end, and they may wrap past end back to base. Data goes in either through write, which
 * grows the storage as needed, or by filling getWritable and then calling fix. Data comes out
 * through getReadable plus skip, or through read. Both getReadable and getWritable return only the
 * contiguous part, so callers loop.
 */
#include "orrin_round_buffer.h"

#include "orrin_memory_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Growth rounds the needed size up to a multiple of this. Example: 100 held plus 5000 new needs
// 5100, which grows to 8192.
constexpr uint32_t GROWTH_STEP = 4096;
// Blocks are sized so that header plus payload is a multiple of 1 KB.
constexpr uint32_t BLOCK_ALIGN_BITS = 10;

} // namespace

RoundBuffer::RoundBuffer() : base(nullptr), count(0), readPtr(nullptr), end(nullptr), allocated(0) {}

RoundBuffer::~RoundBuffer()
{
    MemoryUtil::releaseBlock(base);
}

uint32_t RoundBuffer::capacity() const
{
    // The capacity in use; allocated may hold more than this.
    return static_cast<uint32_t>(end - base);
}

void RoundBuffer::clear()
{
    count = 0;
    readPtr = base;
}

bool RoundBuffer::isEmpty() const
{
    return count == 0;
}

uint32_t RoundBuffer::size() const
{
    return count;
}

uint32_t RoundBuffer::getFreeSize() const
{
    return capacity() - count;
}

// Example: capacity 8, readPtr at 6, count 5 returns the 2 bytes up to end. The other 3 start at
// base.
cbytes RoundBuffer::getReadable() const
{
    auto toEnd = static_cast<uint32_t>(end - readPtr);
    return cbytes(readPtr, count < toEnd ? count : toEnd);
}

// Free room after the data when it does not wrap, otherwise the gap between the wrapped tail and
// readPtr. Example: capacity 8, start 6, count 4 gives wrapped 2 and returns base+2 with length 4.
bytes RoundBuffer::getWritable()
{
    const uint32_t cap = capacity();
    const auto start = static_cast<uint32_t>(readPtr - base);
    // Compared without adding: start + count may pass 32 bits when the
    // storage is near that size.
    if (count < cap - start)
        return bytes(readPtr + count, cap - start - count);
    uint32_t wrapped = count - (cap - start);
    return bytes(base + wrapped, start - wrapped);
}

// Commits bytes filled through getWritable, never more than the free room.
void RoundBuffer::fix(uint32_t n)
{
    uint32_t room = capacity() - count;
    count += n < room ? n : room;
}

uint32_t RoundBuffer::skip(uint32_t n)
{
    if (n > count)
        n = count;
    const auto toEnd = static_cast<uint32_t>(end - readPtr);
    // A skip that reaches past end carries on from base.
    readPtr = n < toEnd ? readPtr + n : base + (n - toEnd);
    count -= n;
    // An empty buffer restarts at base, so the next write gets the longest contiguous area.
    if (count == 0)
        readPtr = base;
    return n;
}

uint32_t RoundBuffer::read(uint8_t* data, uint32_t n)
{
    if (n > count)
        n = count;
    if (n == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t done = 0;
    // The data may sit in two pieces, before and after the wrap, so it is copied piece by piece.
    while (done < n) {
        cbytes piece = getReadable();
        uint32_t take = n - done < piece.length ? n - done : piece.length;
        std::memcpy(data + done, piece.data, take);
        skip(take);
        done += take;
    }
    return n;
}

void RoundBuffer::setCapacity(uint32_t newCapacity)
{
    const uint32_t oldCapacity = capacity();
    // Capacity only grows, and smaller requests are ignored.
    if (newCapacity <= oldCapacity)
        return;
    const auto start = static_cast<uint32_t>(readPtr - base);
    const uint32_t firstPart = count < oldCapacity - start ? count : oldCapacity - start;
    const uint32_t wrapped = count - firstPart;
    if (allocated < newCapacity) {
        uint32_t granted = 0;
        void* block = base == nullptr
                          ? MemoryUtil::xallocBlockAligned(newCapacity, &granted, BLOCK_ALIGN_BITS)
                          : MemoryUtil::xreallocBlockAligned(base, newCapacity, &granted, BLOCK_ALIGN_BITS);
        base = static_cast<uint8_t*>(block);
        allocated = granted;
        // The block may have moved, so readPtr is set again from its offset.
        readPtr = base + start;
    }
    end = base + newCapacity;
    // Example: old capacity 8, start 6, count 5 gives a first part of 2 and a wrapped tail of 3.
    // At new capacity 10, the tail's first 2 bytes go to the old end and the third moves down to
    // base, so the order stays continuous.
    if (wrapped > 0) {
        // The wrapped tail follows the first part into the new room; what
        // does not fit there moves down to the start of the storage.
        uint8_t* oldEnd = base + oldCapacity;
        const uint32_t room = newCapacity - oldCapacity;
        const uint32_t moved = wrapped < room ? wrapped : room;
        std::memcpy(oldEnd, base, moved);
        std::memmove(base, base + moved, wrapped - moved);
    }
}

void RoundBuffer::write(const uint8_t* data, uint32_t n)
{
    if (n == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Growth happens before copying, so the copy loop below always finds room for all n bytes.
    if (getFreeSize() < n) {
        // count + n rounded up to the growth step must still fit 32 bits.
        if (n > UINT32_MAX - count || count + n > UINT32_MAX - (GROWTH_STEP - 1))
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Round buffer is too large.");
        uint32_t needed = count + n;
        setCapacity((needed + GROWTH_STEP - 1) / GROWTH_STEP * GROWTH_STEP);
    }
    uint32_t done = 0;
    while (done < n) {
        bytes area = getWritable();
        uint32_t take = n - done < area.length ? n - done : area.length;
        std::memcpy(area.data, data + done, take);
        fix(take);
        done += take;
    }
}

void RoundBuffer::write(const cbytes& data)
{
    write(data.data, data.length);
}

} // namespace orrin
