#include "orrin_byte_buffer.h"

#include "orrin_memory_util.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Capacity is granted so that block header plus payload is a multiple of 1 KB.
constexpr uint32_t GRANULE_BITS = 10;

} // namespace

ByteBuffer::ByteBuffer(uint32_t initial) : data(nullptr), length(0), capacity(0)
{
    if (initial != 0)
        data = static_cast<uint8_t*>(MemoryUtil::xallocBlockAligned(initial, &capacity, GRANULE_BITS));
}

ByteBuffer::~ByteBuffer() { MemoryUtil::releaseBlock(data); }

void ByteBuffer::reserve(uint32_t n)
{
    if (capacity >= n)
        return;
    uint32_t granted;
    data = static_cast<uint8_t*>(MemoryUtil::xreallocBlockAligned(data, n, &granted, GRANULE_BITS));
    capacity = granted;
}

void ByteBuffer::setLength(uint32_t n)
{
    if (n > capacity)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    length = n;
}

} // namespace orrin
