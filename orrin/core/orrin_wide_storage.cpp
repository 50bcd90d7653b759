#include "orrin_wide_storage.h"

#include <cstring>
#include <strings.h>

#include "orrin_exception.h"
#include "orrin_memory_util.h"

namespace orrin {

namespace {

constexpr uint32_t UNIT = 4;
// Larger requests could not be described by the 32-bit byte sizes of a block.
constexpr uint64_t MAX_UNITS = (UINT32_MAX - 2048) / UNIT;
// Rounded requests up to this many units are allocated as they are.
constexpr uint64_t SMALL_UNITS = 768;

[[noreturn]] void throwNoMemory() { throw noresource_exception("", ErrorCode::OUT_OF_MEMORY); }

template <typename Unit>
Unit* allocUnits(uint64_t units, uint32_t* granted)
{
    if (units > MAX_UNITS)
        throwNoMemory();
    uint64_t rounded = (units + 255) & ~uint64_t(255);
    if (rounded <= SMALL_UNITS) {
        *granted = static_cast<uint32_t>(rounded);
        return static_cast<Unit*>(MemoryUtil::xallocBlock(static_cast<uint32_t>(rounded * UNIT)));
    }
    uint32_t bytes;
    void* block = MemoryUtil::xallocBlockAligned(static_cast<uint32_t>(units * UNIT), &bytes, 10);
    *granted = bytes / UNIT;
    return static_cast<Unit*>(block);
}

template <typename Unit>
Unit* reallocUnits(Unit* block, uint64_t units, uint32_t* granted)
{
    if (units > MAX_UNITS)
        throwNoMemory();
    uint64_t rounded = (units + 255) & ~uint64_t(255);
    if (rounded <= SMALL_UNITS) {
        *granted = static_cast<uint32_t>(rounded);
        return static_cast<Unit*>(MemoryUtil::xreallocBlock(block, static_cast<uint32_t>(rounded * UNIT)));
    }
    uint32_t bytes;
    void* moved = MemoryUtil::xreallocBlockAligned(block, static_cast<uint32_t>(units * UNIT), &bytes, 10);
    *granted = bytes / UNIT;
    return static_cast<Unit*>(moved);
}

} // namespace

template <typename Unit>
WideStorage<Unit>::WideStorage() noexcept : flags(0)
{
    static_assert(sizeof(Unit) == UNIT, "wide strings hold 4-byte units");
    toInline();
}

template <typename Unit>
WideStorage<Unit>::WideStorage(const WideStorage& o) noexcept : flags(0)
{
    toInline();
    assignShared(o);
}

template <typename Unit>
WideStorage<Unit>::WideStorage(WideStorage&& o) noexcept : flags(0)
{
    toInline();
    assignMoved(o);
}

template <typename Unit>
WideStorage<Unit>::~WideStorage()
{
    release();
}

template <typename Unit>
void WideStorage<Unit>::toInline() noexcept
{
    block = inlineBuffer;
    data = inlineBuffer;
    length = 0;
    capacity = INLINE_CAPACITY;
    inlineBuffer[0] = 0;
}

template <typename Unit>
bool WideStorage<Unit>::isShared() const noexcept
{
    return !isInline() && MemoryUtil::getBlockRefCount(block) > 1;
}

template <typename Unit>
void WideStorage<Unit>::prepare(uint32_t required, uint32_t keep)
{
    bool secure = (flags & FLAG_SECURE) != 0;
    uint32_t granted;
    if (!isShared()) {
        if (capacity >= required) {
            // Enough room already.
        } else if (isInline()) {
            Unit* fresh = allocUnits<Unit>(uint64_t(required) + HEADROOM + 1, &granted);
            if (secure)
                MemoryUtil::setBlockSecure(fresh);
            std::memcpy(fresh + HEADROOM, data, size_t(keep) * UNIT);
            if (secure)
                explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
            block = fresh;
            data = fresh + HEADROOM;
            capacity = granted - HEADROOM - 1;
        } else {
            uint32_t head = headroom();
            uint32_t room = head > HEADROOM ? head : HEADROOM;
            Unit* moved = reallocUnits<Unit>(block, uint64_t(required) + room + 1, &granted);
            block = moved;
            data = moved + head;
            capacity = granted - room - 1;
        }
    } else {
        uint32_t size = required > keep ? required : keep;
        Unit* shared = block;
        if (size <= INLINE_CAPACITY) {
            std::memcpy(inlineBuffer, data, size_t(keep) * UNIT);
            block = inlineBuffer;
            data = inlineBuffer;
            capacity = INLINE_CAPACITY;
        } else {
            Unit* fresh = allocUnits<Unit>(uint64_t(size) + HEADROOM + 1, &granted);
            if (secure)
                MemoryUtil::setBlockSecure(fresh);
            std::memcpy(fresh + HEADROOM, data, size_t(keep) * UNIT);
            block = fresh;
            data = fresh + HEADROOM;
            capacity = granted - HEADROOM - 1;
        }
        length = keep;
        data[keep] = 0;
        MemoryUtil::releaseBlock(shared);
    }
    flags &= ~FLAG_NULL;
}

template <typename Unit>
void WideStorage<Unit>::release() noexcept
{
    if (!isInline())
        MemoryUtil::releaseBlock(block);
    if ((flags & FLAG_SECURE) != 0)
        explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
    toInline();
}

template <typename Unit>
void WideStorage<Unit>::clear() noexcept
{
    if (isShared()) {
        MemoryUtil::releaseBlock(block);
        toInline();
        return;
    }
    length = 0;
    data[0] = 0;
}

template <typename Unit>
void WideStorage<Unit>::assignUnits(const Unit* p, uint32_t n)
{
    if (n == 0) {
        clear();
        flags &= ~FLAG_NULL;
        return;
    }
    if (p >= data && p <= data + length) {
        // Our own content: it stays where it is unless the block is shared,
        // and then prepare keeps it at the front of the copy.
        uint32_t offset = static_cast<uint32_t>(p - data);
        prepare(offset + n, length);
        std::memmove(data, data + offset, size_t(n) * UNIT);
    } else {
        prepare(n, 0);
        std::memcpy(data, p, size_t(n) * UNIT);
    }
    length = n;
    data[n] = 0;
}

template <typename Unit>
void WideStorage<Unit>::assignShared(const WideStorage& o) noexcept
{
    if (&o == this)
        return;
    release();
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.data, (size_t(o.length) + 1) * UNIT);
        length = o.length;
    } else {
        MemoryUtil::addRefBlock(o.block);
        block = o.block;
        data = o.data;
        length = o.length;
        capacity = o.capacity;
    }
    flags = o.flags;
}

template <typename Unit>
void WideStorage<Unit>::assignMoved(WideStorage& o) noexcept
{
    if (&o == this)
        return;
    release();
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.data, (size_t(o.length) + 1) * UNIT);
        length = o.length;
        o.release();
    } else {
        block = o.block;
        data = o.data;
        length = o.length;
        capacity = o.capacity;
        o.toInline();
    }
    flags = o.flags;
    o.flags = 0;
}

template <typename Unit>
void WideStorage<Unit>::prepareGrowth(uint32_t required, uint32_t keep)
{
    if (required > capacity)
        required = BlockStorage::grownCapacity(capacity, required, MAX_UNITS - HEADROOM - 1);
    prepare(required, keep);
}

template <typename Unit>
void WideStorage<Unit>::appendUnits(const Unit* p, uint32_t n)
{
    if (n == 0)
        return;
    uint64_t total = uint64_t(length) + n;
    if (total > MAX_UNITS)
        throwNoMemory();
    bool own = p >= data && p <= data + length;
    uint32_t offset = own ? static_cast<uint32_t>(p - data) : 0;
    prepareGrowth(static_cast<uint32_t>(total), length);
    // Content units keep their offsets from data through prepare.
    const Unit* source = own ? data + offset : p;
    std::memmove(data + length, source, size_t(n) * UNIT);
    length = static_cast<uint32_t>(total);
    data[length] = 0;
}

template <typename Unit>
Unit* WideStorage<Unit>::prepareAppend(uint32_t n)
{
    uint64_t total = uint64_t(length) + n;
    if (total > MAX_UNITS)
        throwNoMemory();
    prepareGrowth(static_cast<uint32_t>(total), length);
    return data + length;
}

template <typename Unit>
bool WideStorage<Unit>::fix(uint32_t n) noexcept
{
    // Room in a block that others share is not ours to commit.
    uint32_t room = isShared() ? 0 : capacity - length;
    if (n > room)
        return false;
    flags &= ~FLAG_NULL;
    length += n;
    data[length] = 0;
    return true;
}

template <typename Unit>
void WideStorage<Unit>::setSecure(bool secure) noexcept
{
    if (secure) {
        flags |= FLAG_SECURE;
        if (!isInline())
            MemoryUtil::setBlockSecure(block);
    } else {
        flags &= ~FLAG_SECURE;
        if (!isInline())
            MemoryUtil::clearBlockSecure(block);
    }
}

template class WideStorage<wchar_t>;
template class WideStorage<uint32_t>;

} // namespace orrin
