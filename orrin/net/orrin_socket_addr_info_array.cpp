/*
 * Holds a growable array of SocketAddrInfo entries that starts in inline storage and moves to a
 * heap block once more than INNER_CAPACITY are needed. Entries are copied as raw bytes. Callers
 * either append copies or fill an entry in place through slot, which reserves room without
 * counting the entry.
 */
#include "orrin_socket_addr_info_array.h"

#include "orrin_memory_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {
// Heap blocks are granted in whole KiB so that repeated growth rarely moves.
constexpr uint32_t BLOCK_BITS = 10;
} // namespace

SocketAddrInfoArray::SocketAddrInfoArray(uint32_t wanted) : records(inner), count(0), capacity(INNER_CAPACITY)
{
    if (wanted > INNER_CAPACITY)
        reserveMore(wanted);
}

SocketAddrInfoArray::~SocketAddrInfoArray()
{
    if (records != inner)
        MemoryUtil::releaseBlock(records);
}

const SocketAddrInfo& SocketAddrInfoArray::at(uint32_t index) const
{
    if (index >= count)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, "Index exceeded.");
    return records[index];
}

void SocketAddrInfoArray::reserveMore(uint32_t n)
{
    // The sum is taken in 64 bits so count plus n cannot wrap, and a request over 0x7FFFFFFF bytes
    // raises; with count 5 and n 3, growth happens only if capacity is below 8.
    const uint64_t needed = static_cast<uint64_t>(count) + n;
    if (needed <= capacity)
        return;
    if (needed * sizeof(SocketAddrInfo) > 0x7FFFFFFFu)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    const uint32_t bytes = static_cast<uint32_t>(needed * sizeof(SocketAddrInfo));
    uint32_t granted = 0;
    // Leaving inline storage copies the current entries into a fresh block; later growth resizes
    // the heap block instead.
    if (records == inner) {
        void* block = MemoryUtil::xallocBlockAligned(bytes, &granted, BLOCK_BITS);
        std::memcpy(block, inner, count * sizeof(SocketAddrInfo));
        records = static_cast<SocketAddrInfo*>(block);
    } else {
        records = static_cast<SocketAddrInfo*>(MemoryUtil::xreallocBlockAligned(records, bytes, &granted, BLOCK_BITS));
    }
    // Capacity follows the bytes actually granted, which may exceed the request, rounded down to
    // whole entries.
    capacity = granted / static_cast<uint32_t>(sizeof(SocketAddrInfo));
}

void SocketAddrInfoArray::append(const SocketAddrInfo* source, uint32_t n)
{
    if (n == 0)
        return;
    if (source == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    reserveMore(n);
    std::memcpy(records + count, source, n * sizeof(SocketAddrInfo));
    count += n;
}

SocketAddrInfo* SocketAddrInfoArray::slot()
{
    reserveMore(1);
    return records + count;
}

void SocketAddrInfoArray::appendFrom(const SocketAddrInfoArray& other, uint32_t from)
{
    // Appending an array to itself is refused, because growing this array could move the block
    // that other.records points into.
    if (&other == this)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // A start index at or past the other array's count appends nothing.
    if (from < other.count)
        append(other.records + from, other.count - from);
}

} // namespace orrin
