/*
 * BlockStorage is a byte buffer that lives in an inline array or in a reference-counted heap block
 * shared between copies, with a zero byte kept at data[length]. data may sit past the block start;
 * that headroom lets prepends and front erases move a pointer instead of bytes, and capacity
 * counts room from data onward, excluding the terminator byte. Bytes are written only after
 * prepare, unshare or gap, or an isShared check, has made the storage private. Sources that point
 * into the object's own storage are copied to a temporary first, because growing may move or free
 * them.
 */
#include "orrin_block_storage.h"

#include <cstring>
#include <strings.h>

#include "orrin_exception.h"
#include "orrin_memory_util.h"

namespace orrin {

namespace {

// Larger requests could not be described by the 32-bit sizes of a block.
constexpr uint64_t MAX_REQUEST = UINT32_MAX - 2048;

[[noreturn]] void throwNoMemory() { throw noresource_exception("", ErrorCode::OUT_OF_MEMORY); }

// Requests grow in 256-byte steps while small, then so that header plus
// payload is a multiple of 1 KB.
bool useSmallStep(uint64_t size, uint32_t* rounded)
{
    // Sizes round up to a multiple of 256, and a rounded size below 4095 is allocated as is, so
    // 300 becomes 512. Larger requests pass the unrounded size to the aligned allocator with 1 KB
    // granularity: 5000 rounds to 5120, so it takes that path.
    if (size > MAX_REQUEST)
        throwNoMemory();
    uint64_t r = (size + 255) & ~uint64_t(255);
    *rounded = static_cast<uint32_t>(r);
    return r < 4095;
}

uint8_t* allocStorage(uint64_t size, uint32_t* granted)
{
    uint32_t rounded;
    if (useSmallStep(size, &rounded)) {
        *granted = rounded;
        return static_cast<uint8_t*>(MemoryUtil::xallocBlock(rounded));
    }
    return static_cast<uint8_t*>(MemoryUtil::xallocBlockAligned(static_cast<uint32_t>(size), granted, 10));
}

uint8_t* reallocStorage(uint8_t* block, uint64_t size, uint32_t* granted)
{
    uint32_t rounded;
    if (useSmallStep(size, &rounded)) {
        *granted = rounded;
        return static_cast<uint8_t*>(MemoryUtil::xreallocBlock(block, rounded));
    }
    return static_cast<uint8_t*>(MemoryUtil::xreallocBlockAligned(block, static_cast<uint32_t>(size), granted, 10));
}

uint32_t checkedSum(uint32_t a, uint32_t b)
{
    // Sums over MAX_REQUEST raise OUT_OF_MEMORY instead of wrapping in 32 bits.
    uint64_t sum = uint64_t(a) + b;
    if (sum > MAX_REQUEST)
        throwNoMemory();
    return static_cast<uint32_t>(sum);
}

} // namespace

BlockStorage::BlockStorage() noexcept : flags(0) { toInline(); }

// Starts inline so that assignShared has a valid empty state to release.
BlockStorage::BlockStorage(const BlockStorage& o) noexcept : flags(0)
{
    toInline();
    assignShared(o);
}

// The source ends empty and inline.
BlockStorage::BlockStorage(BlockStorage&& o) noexcept : flags(0)
{
    toInline();
    assignMoved(o);
}

BlockStorage::~BlockStorage() { release(); }

void BlockStorage::toInline() noexcept
{
    // Resets to empty inline content with its zero terminator; flags are left unchanged.
    block = inlineBuffer;
    data = inlineBuffer;
    length = 0;
    capacity = INLINE_CAPACITY;
    inlineBuffer[0] = 0;
}

bool BlockStorage::isShared() const noexcept
{
    // Inline bytes are never shared; a block is shared while another reference holds it.
    return !isInline() && MemoryUtil::getBlockRefCount(block) > 1;
}

bool BlockStorage::containsPointer(const uint8_t* p) const noexcept
{
    // The bounds cover the whole block, headroom included, so any pointer into our storage counts
    // as aliasing, not only one into data..data + length.
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t size = isInline() ? sizeof(inlineBuffer) : MemoryUtil::getBlockSize(block);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return at >= start && at - start < size;
}

void BlockStorage::prepare(uint32_t required, uint32_t keep)
{
    // Guarantees at least required bytes from data that this object alone may write, with the
    // first keep bytes still in place. An unshared buffer that is already large enough is left as
    // is.
    bool secure = (flags & FLAG_SECURE) != 0;
    uint32_t granted;
    if (!isShared()) {
        if (capacity < required) {
            if (isInline()) {
                // One extra byte for the terminator and HEADROOM in front; the capacity then
                // excludes both.
                uint8_t* fresh = allocStorage(uint64_t(required) + HEADROOM + 1, &granted);
                if (secure)
                    MemoryUtil::setBlockSecure(fresh);
                std::memcpy(fresh + HEADROOM, data, keep);
                if (secure)
                    explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
                block = fresh;
                data = fresh + HEADROOM;
                capacity = granted - HEADROOM - 1;
            } else {
                uint32_t head = headroom();
                if (head >= ERASE_ADVANCE_LIMIT) {
                    // Headroom this large comes from erasing at the front;
                    // carried into every larger block it would grow without
                    // bound under a queue-like use, so it is given back first.
                    std::memmove(block + HEADROOM, data, keep);
                    capacity += head - HEADROOM;
                    data = block + HEADROOM;
                    head = HEADROOM;
                }
                if (capacity < required) {
                    // Headroom larger than HEADROOM is kept, since data keeps its offset head in
                    // the resized block.
                    uint32_t room = head > HEADROOM ? head : HEADROOM;
                    uint8_t* moved = reallocStorage(block, uint64_t(required) + room + 1, &granted);
                    block = moved;
                    data = moved + head;
                    capacity = granted - room - 1;
                }
            }
        }
    } else {
        // A shared block is never written: the kept bytes are copied out, and dropping our
        // reference leaves the block to its other holders.
        uint32_t size = required > keep ? required : keep;
        uint8_t* shared = block;
        if (size <= INLINE_CAPACITY) {
            std::memcpy(inlineBuffer, data, keep);
            block = inlineBuffer;
            data = inlineBuffer;
            capacity = INLINE_CAPACITY;
        } else {
            uint8_t* fresh = allocStorage(uint64_t(size) + HEADROOM + 1, &granted);
            if (secure)
                MemoryUtil::setBlockSecure(fresh);
            std::memcpy(fresh + HEADROOM, data, keep);
            block = fresh;
            data = fresh + HEADROOM;
            capacity = granted - HEADROOM - 1;
        }
        // A copy out of a shared block gets its terminator right after the kept bytes.
        data[keep] = 0;
        MemoryUtil::releaseBlock(shared);
    }
    // Any prepared storage counts as non-null content.
    flags &= ~FLAG_NULL;
}

uint32_t BlockStorage::grownCapacity(uint32_t capacity, uint32_t required, uint64_t limit) noexcept
{
    // Grows by half, capped at limit, and never below required: capacity 100 with required 120
    // gives 150, with required 200 gives 200.
    uint64_t grown = uint64_t(capacity) + capacity / 2;
    if (grown > limit)
        grown = limit;
    return grown > required ? static_cast<uint32_t>(grown) : required;
}

void BlockStorage::prepareGrowth(uint32_t required, uint32_t keep)
{
    // Only growth past the current capacity is amortised; the limit keeps room under MAX_REQUEST
    // for ERASE_ADVANCE_LIMIT of headroom and the terminator.
    if (required > capacity)
        required = grownCapacity(capacity, required, MAX_REQUEST - ERASE_ADVANCE_LIMIT - 1);
    prepare(required, keep);
}

void BlockStorage::unshare()
{
    // Keeps the whole content; the terminator is written even when prepare had nothing to do.
    prepare(length, length);
    data[length] = 0;
}

void BlockStorage::release() noexcept
{
    // Drops our reference and, under FLAG_SECURE, wipes the inline bytes before returning to empty
    // inline storage; flags survive.
    if (!isInline())
        MemoryUtil::releaseBlock(block);
    if ((flags & FLAG_SECURE) != 0)
        explicit_bzero(inlineBuffer, sizeof(inlineBuffer));
    toInline();
}

void BlockStorage::clear() noexcept
{
    // A shared block cannot be emptied in place, so our reference is dropped; an owned buffer
    // keeps its capacity.
    if (isShared()) {
        MemoryUtil::releaseBlock(block);
        toInline();
        return;
    }
    length = 0;
    data[0] = 0;
}

void BlockStorage::assignBytes(const uint8_t* p, uint32_t n)
{
    // Empty input still clears FLAG_NULL, leaving a non-null empty value.
    if (n == 0) {
        clear();
        flags &= ~FLAG_NULL;
        return;
    }
    // prepare may free or move the bytes p points into, so they are copied first; the temporary
    // takes FLAG_SECURE so the copy is handled like the original.
    if (containsPointer(p)) {
        BlockStorage copy;
        copy.flags = flags & FLAG_SECURE;
        copy.assignBytes(p, n);
        assignBytes(copy.data, n);
        return;
    }
    // keep 0: the old content is not needed.
    prepare(n, 0);
    std::memcpy(data, p, n);
    length = n;
    data[n] = 0;
}

void BlockStorage::assignShared(const BlockStorage& o) noexcept
{
    if (&o == this)
        return;
    release();
    // Inline content is copied with its terminator; a block is shared by one more reference and
    // keeps the source's data offset, length and capacity.
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.data, size_t(o.length) + 1);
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

void BlockStorage::assignMoved(BlockStorage& o) noexcept
{
    if (&o == this)
        return;
    release();
    // Inline bytes are copied and the source released; a block changes owner with no change to its
    // count, so the source is reset with toInline, not release.
    if (o.isInline()) {
        std::memcpy(inlineBuffer, o.data, size_t(o.length) + 1);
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

void BlockStorage::appendBytes(const uint8_t* p, uint32_t n)
{
    if (n == 0)
        return;
    // length never exceeds capacity, so the subtraction does not wrap.
    if (n <= capacity - length && !isShared()) {
        // The room is there: no storage moves, so a source inside our own
        // storage stays valid (memmove for the overlap).
        std::memmove(data + length, p, n);
        length += n;
        data[length] = 0;
        flags &= ~FLAG_NULL;
        return;
    }
    if (containsPointer(p)) {
        BlockStorage copy;
        copy.flags = flags & FLAG_SECURE;
        copy.assignBytes(p, n);
        appendBytes(copy.data, n);
        return;
    }
    // prepareGrowth keeps the current bytes but may move them, so the copy goes to the new data.
    uint32_t total = checkedSum(length, n);
    prepareGrowth(total, length);
    std::memcpy(data + length, p, n);
    length = total;
    data[length] = 0;
}

void BlockStorage::prependBytes(const uint8_t* p, uint32_t n)
{
    if (n == 0)
        return;
    if (containsPointer(p)) {
        BlockStorage copy;
        copy.flags = flags & FLAG_SECURE;
        copy.assignBytes(p, n);
        prependBytes(copy.data, n);
        return;
    }
    // Moving data back into headroom must not touch a block another object reads.
    unshare();
    if (headroom() >= n) {
        // capacity counts from data, so taking n bytes of headroom adds n to it; the end and its
        // terminator stay put.
        data -= n;
        capacity += n;
        length += n;
    } else {
        // With too little headroom, gap opens n bytes at the front by moving the content up.
        gap(0, 0, n);
    }
    std::memcpy(data, p, n);
}

void BlockStorage::insertBytes(uint32_t pos, const uint8_t* p, uint32_t n)
{
    // Position 0 goes through prependBytes so it can use the headroom.
    if (pos == 0) {
        prependBytes(p, n);
        return;
    }
    if (n == 0)
        return;
    if (containsPointer(p)) {
        BlockStorage copy;
        copy.flags = flags & FLAG_SECURE;
        copy.assignBytes(p, n);
        insertBytes(pos, copy.data, n);
        return;
    }
    unshare();
    // Opens n bytes at pos, which the copy then fills.
    gap(pos, 0, n);
    std::memcpy(data + pos, p, n);
}

void BlockStorage::gap(uint32_t pos, uint32_t oldLength, uint32_t newLength)
{
    // Replaces the oldLength bytes at pos with newLength bytes whose contents are left for the
    // caller to write; the bytes before pos and after the old range keep their order.
    if (oldLength == newLength)
        return;
    if (isShared())
        unshare();
    uint32_t tail = length - pos - oldLength;
    if (newLength < oldLength) {
        uint32_t diff = oldLength - newLength;
        // Shrinking moves the bytes before pos forward and adds to the headroom, unless pos is
        // past the first quarter and headroom already exceeds a quarter of capacity; then the tail
        // moves down. Example: length 100, pos 10, removing 5 moves 10 bytes and advances data by
        // 5.
        if (pos > length / 4 && capacity / 4 < headroom()) {
            std::memmove(data + pos + newLength, data + pos + oldLength, tail);
        } else {
            std::memmove(data + diff, data, pos);
            data += diff;
            capacity -= diff;
        }
        length -= diff;
    } else {
        uint32_t diff = newLength - oldLength;
        // Growing near the front with enough headroom moves only the pos leading bytes back;
        // otherwise the buffer grows and the tail moves up.
        if (pos < length / 4 && headroom() >= diff) {
            data -= diff;
            capacity += diff;
            std::memmove(data, data + diff, pos);
        } else {
            prepareGrowth(checkedSum(length, diff), length);
            std::memmove(data + pos + newLength, data + pos + oldLength, tail);
        }
        length += diff;
    }
    data[length] = 0;
}

uint8_t* BlockStorage::prepareAppend(uint32_t n)
{
    // Returns room for at least n bytes after the content; the caller writes there and commits
    // with fix(n).
    prepareGrowth(checkedSum(length, n), length);
    return data + length;
}

bool BlockStorage::fix(uint32_t n) noexcept
{
    // Room in a block that others share is not ours to commit.
    uint32_t room = isShared() ? 0 : capacity - length;
    if (n > room)
        return false;
    flags &= ~FLAG_NULL;
    if (n == 0)
        return true;
    length += n;
    data[length] = 0;
    return true;
}

void BlockStorage::resize(uint32_t n, uint8_t fill)
{
    if (n == length)
        return;
    // Growing fills the new bytes with fill; shrinking still calls prepare, so a shared block is
    // copied down to n bytes.
    if (n > length) {
        prepare(n, length);
        std::memset(data + length, fill, n - length);
    } else {
        prepare(n, n);
    }
    length = n;
    data[n] = 0;
}

void BlockStorage::erase(uint32_t pos, uint32_t n)
{
    // pos must not exceed length; n is clamped to the bytes after pos.
    uint32_t rest = length - pos;
    if (n > rest)
        n = rest;
    if (n == length) {
        clear();
        return;
    }
    // Erasing from the front only advances data while headroom is below ERASE_ADVANCE_LIMIT. The
    // advance changes only this object's view, so on a shared block unshare then copies just the
    // remaining bytes.
    if (pos == 0 && headroom() < ERASE_ADVANCE_LIMIT) {
        data += n;
        length -= n;
        capacity -= n;
        if (isShared())
            unshare();
        return;
    }
    gap(pos, n, 0);
}

void BlockStorage::replace(uint32_t pos, uint32_t n, uint32_t count, uint8_t value)
{
    uint32_t rest = length - pos;
    if (n > rest)
        n = rest;
    // Unsharing comes first because memset writes in place even when gap has nothing to move.
    unshare();
    if (!(pos == 0 && n == length && count == length))
        gap(pos, n, count);
    std::memset(data + pos, value, count);
}

void BlockStorage::setSecure(bool secure) noexcept
{
    // Inline bytes have no block mark; for them the flag alone governs wiping in release().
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

} // namespace orrin
