/*
 * Holds a string of 4-byte units, either in an inline buffer or in a reference-counted heap block
 * managed by MemoryUtil; FLAG_BLOCK tells which. Copies share a block by raising its reference
 * count. Every write goes through prepare, which first gives this storage a block of its own with
 * enough room, copying the content out of a shared block when needed. The content is always
 * followed by a 0 unit. FLAG_SECURE marks blocks as secure and wipes the inline buffer when it is
 * released, and each write clears FLAG_NULL.
 */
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
// Requests up to this many units (4 KB) are allocated as they are; larger
// ones are rounded to whole kilobytes, which costs them little and lets the
// allocator reuse and resize them in place.
constexpr uint64_t SMALL_UNITS = 1024;

[[noreturn]] void throwNoMemory() { throw noresource_exception("", ErrorCode::OUT_OF_MEMORY); }

// Reports through granted how many units the block holds. Large requests are rounded up as the
// SMALL_UNITS comment describes.
template <typename Unit>
Unit* allocUnits(uint64_t units, uint32_t* granted)
{
    // Checking against MAX_UNITS first keeps units * UNIT inside 32 bits.
    if (units > MAX_UNITS)
        throwNoMemory();
    if (units <= SMALL_UNITS) {
        *granted = static_cast<uint32_t>(units);
        return static_cast<Unit*>(MemoryUtil::xallocBlock(static_cast<uint32_t>(units * UNIT)));
    }
    uint32_t bytes;
    void* block = MemoryUtil::xallocBlockAligned(static_cast<uint32_t>(units * UNIT), &bytes, 10);
    *granted = bytes / UNIT;
    return static_cast<Unit*>(block);
}

template <typename Unit>
Unit* reallocUnits(Unit* block, uint64_t units)
{
    if (units > MAX_UNITS)
        throwNoMemory();
    if (units <= SMALL_UNITS)
        return static_cast<Unit*>(MemoryUtil::xreallocBlock(block, static_cast<uint32_t>(units * UNIT)));
    uint32_t bytes;
    return static_cast<Unit*>(MemoryUtil::xreallocBlockAligned(block, static_cast<uint32_t>(units * UNIT), &bytes, 10));
}

} // namespace

template <typename Unit>
WideStorage<Unit>::WideStorage() noexcept : length(0), flags(0)
{
    static_assert(sizeof(Unit) == UNIT, "wide strings hold 4-byte units");
    inlineBuffer[0] = 0;
}

// After the copy, this storage shares o's block instead of duplicating it.
template <typename Unit>
WideStorage<Unit>::WideStorage(const WideStorage& o) noexcept : length(0), flags(0)
{
    inlineBuffer[0] = 0;
    assignShared(o);
}

template <typename Unit>
WideStorage<Unit>::WideStorage(WideStorage&& o) noexcept : length(0), flags(0)
{
    inlineBuffer[0] = 0;
    assignMoved(o);
}

template <typename Unit>
WideStorage<Unit>::~WideStorage()
{
    release();
}

// Does not free the block, so callers must release it or hand it on before calling this.
template <typename Unit>
void WideStorage<Unit>::toInline() noexcept
{
    flags &= ~FLAG_BLOCK;
    length = 0;
    inlineBuffer[0] = 0;
}

// A reference count above 1 means another storage points at the same block, and writing to it
// would change both strings.
template <typename Unit>
bool WideStorage<Unit>::isShared() const noexcept
{
    return !isInline() && MemoryUtil::getBlockRefCount(block) > 1;
}

template <typename Unit>
uint32_t WideStorage<Unit>::capacity() const noexcept
{
    // The block's last unit holds the terminating 0.
    return isInline() ? INLINE_CAPACITY : MemoryUtil::getBlockSize(block) / UNIT - 1;
}

// Makes sure this storage holds its own storage with room for required units plus the terminator,
// keeping the first keep units. Unshared content stays where it is and length is left unchanged.
// Shared content is copied, length becomes keep, and this storage's reference to the shared block
// is dropped. For example, a shared block with keep 8 and required 5 is copied into room for 8
// units.
template <typename Unit>
void WideStorage<Unit>::prepare(uint32_t required, uint32_t keep)
{
    bool secure = (flags & FLAG_SECURE) != 0;
    uint32_t granted;
    if (!isShared()) {
        if (capacity() >= required) {
            // Enough room already.
        } else if (isInline()) {
            Unit* fresh = allocUnits<Unit>(uint64_t(required) + 1, &granted);
            if (secure)
                MemoryUtil::setBlockSecure(fresh);
            std::memcpy(fresh, inlineBuffer, size_t(keep) * UNIT);
            // The block pointer takes the place of the inline units.
            if (secure)
                explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
            block = fresh;
            flags |= FLAG_BLOCK;
        } else {
            // The extra unit is room for the terminating 0.
            block = reallocUnits<Unit>(block, uint64_t(required) + 1);
        }
    } else {
        // Taking the larger of the two guarantees that every kept unit fits in the new storage.
        uint32_t size = required > keep ? required : keep;
        Unit* shared = block;
        if (size <= INLINE_CAPACITY) {
            // Overwrites the block pointer, kept in `shared`.
            std::memcpy(inlineBuffer, shared, size_t(keep) * UNIT);
            flags &= ~FLAG_BLOCK;
        } else {
            Unit* fresh = allocUnits<Unit>(uint64_t(size) + 1, &granted);
            if (secure)
                MemoryUtil::setBlockSecure(fresh);
            std::memcpy(fresh, shared, size_t(keep) * UNIT);
            block = fresh;
        }
        length = keep;
        data()[keep] = 0;
        // The shared block is released only after the copy, because the copy reads from it.
        MemoryUtil::releaseBlock(shared);
    }
    flags &= ~FLAG_NULL;
}

// Drops this storage's block reference and leaves it empty and inline. Only FLAG_BLOCK is cleared,
// so FLAG_SECURE and FLAG_NULL remain.
template <typename Unit>
void WideStorage<Unit>::release() noexcept
{
    if (!isInline())
        MemoryUtil::releaseBlock(block);
    if ((flags & FLAG_SECURE) != 0)
        explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
    toInline();
}

// A shared block is given up rather than copied. An unshared block is kept so its capacity can be
// reused. FLAG_NULL is not changed here.
template <typename Unit>
void WideStorage<Unit>::clear() noexcept
{
    if (isShared()) {
        MemoryUtil::releaseBlock(block);
        toInline();
        return;
    }
    length = 0;
    data()[0] = 0;
}

template <typename Unit>
void WideStorage<Unit>::assignUnits(const Unit* p, uint32_t n)
{
    // An empty assignment gives an empty string that is not null, even when p is null.
    if (n == 0) {
        clear();
        flags &= ~FLAG_NULL;
        return;
    }
    const Unit* own = data();
    // p may point into this storage's own content, up to its end. Requesting offset + n keeps that
    // slice within the room, and keeping length lets a shared copy preserve it. The memmove then
    // moves it to the front.
    if (p >= own && p <= own + length) {
        // Our own content: it stays where it is unless the block is shared,
        // and then prepare keeps it at the front of the copy.
        uint32_t offset = static_cast<uint32_t>(p - own);
        prepare(offset + n, length);
        std::memmove(data(), data() + offset, size_t(n) * UNIT);
    } else {
        prepare(n, 0);
        std::memcpy(data(), p, size_t(n) * UNIT);
    }
    length = n;
    data()[n] = 0;
}

template <typename Unit>
void WideStorage<Unit>::assignShared(const WideStorage& o) noexcept
{
    // Without this check, release would free the block before addRefBlock could run.
    if (&o == this)
        return;
    release();
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.inlineBuffer, (size_t(o.length) + 1) * UNIT);
    } else {
        MemoryUtil::addRefBlock(o.block);
        block = o.block;
    }
    length = o.length;
    flags = o.flags;
}

// A block changes hands without any change to its reference count. o is left empty and inline, and
// setting o.flags to 0 also clears its NULL and SECURE flags.
template <typename Unit>
void WideStorage<Unit>::assignMoved(WideStorage& o) noexcept
{
    if (&o == this)
        return;
    release();
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.inlineBuffer, (size_t(o.length) + 1) * UNIT);
        length = o.length;
        flags = o.flags;
        // Through release, o's inline units are wiped if o was secure.
        o.release();
    } else {
        block = o.block;
        length = o.length;
        flags = o.flags;
        o.toInline();
    }
    o.flags = 0;
}

// Grows past the current room by BlockStorage::grownCapacity, so repeated appends avoid
// reallocating each time. The cap of MAX_UNITS - 1 leaves a unit for the terminator.
template <typename Unit>
void WideStorage<Unit>::prepareGrowth(uint32_t required, uint32_t keep)
{
    uint32_t room = capacity();
    if (required > room)
        required = BlockStorage::grownCapacity(room, required, MAX_UNITS - 1);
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
    const Unit* own = data();
    // The offset is taken before prepareGrowth, because the block may move while the offset stays
    // valid.
    bool inside = p >= own && p <= own + length;
    uint32_t offset = inside ? static_cast<uint32_t>(p - own) : 0;
    prepareGrowth(static_cast<uint32_t>(total), length);
    // Content units keep their offsets from the start through prepare.
    Unit* content = data();
    const Unit* source = inside ? content + offset : p;
    // memmove is used because the source may lie within this storage's own content.
    std::memmove(content + length, source, size_t(n) * UNIT);
    length = static_cast<uint32_t>(total);
    content[length] = 0;
}

// Returns room for n units after the content. length does not change until fix commits the units.
template <typename Unit>
Unit* WideStorage<Unit>::prepareAppend(uint32_t n)
{
    uint64_t total = uint64_t(length) + n;
    if (total > MAX_UNITS)
        throwNoMemory();
    prepareGrowth(static_cast<uint32_t>(total), length);
    return data() + length;
}

// Commits n units that were written after prepareAppend. It returns false when they exceed the
// room, so the caller decides how to report it.
template <typename Unit>
bool WideStorage<Unit>::fix(uint32_t n) noexcept
{
    // Room in a block that others share is not ours to commit.
    uint32_t room = isShared() ? 0 : capacity() - length;
    if (n > room)
        return false;
    flags &= ~FLAG_NULL;
    length += n;
    data()[length] = 0;
    return true;
}

// Applies to the current block here. Blocks made later by prepare are marked secure from the flag.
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

// These two explicit instantiations cover the unit types that exist, and the static_assert checks
// both are 4 bytes.
template class WideStorage<wchar_t>;
template class WideStorage<uint32_t>;

} // namespace orrin
