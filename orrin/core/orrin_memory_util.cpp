/*
 * Allocates memory blocks that carry a 32-byte header in front of the payload the caller sees. The
 * header holds a reference count, flags with BLOCK_WIPE, the payload size and the allocator that
 * made the block, so reallocBlock and releaseBlock find all of these by stepping back from the
 * payload in headerOf. The x-prefixed functions turn failure into a thrown noresource_exception,
 * while allocBlock and reallocBlock return null. releaseBlock frees only when the count drops to
 * zero and wipes secure payloads first. The aligned variants round header plus payload up to a
 * power-of-two multiple and report the payload size through granted.
 */
#include "orrin_memory_util.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "orrin_exception.h"
#include "orrin_platform.h"

namespace orrin {

namespace {

// The block header. 24 bytes of fields padded to 32 so that the payload
// keeps the 16-byte alignment of malloc.
struct BlockHeader {
    // Starts at 1 and is changed atomically by addRefBlock and releaseBlock.
    int32_t refcount;
    uint32_t flags;
    // Payload bytes only, without the header.
    uint32_t size;
    uint32_t reserved;
    // The allocator that made the block; later realloc and free go through it, not through any
    // allocator the caller holds.
    const MemoryUtil::Allocator* allocator;
    uint64_t padding;
};
static_assert(sizeof(BlockHeader) == MemoryUtil::HEADER_SIZE, "block header must stay 32 bytes");

void* systemAlloc(void*, size_t size) { return std::malloc(size); }
void* systemRealloc(void*, void* memory, size_t size) { return std::realloc(memory, size); }
void systemFree(void*, void* memory) { std::free(memory); }

// Used when allocBlock gets a null allocator; it wraps malloc, realloc and free and ignores the
// context.
const MemoryUtil::Allocator DEFAULT_ALLOCATOR = {nullptr, systemAlloc, systemRealloc, systemFree};

BlockHeader* headerOf(const void* payload)
{
    return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(const_cast<void*>(payload)) - MemoryUtil::HEADER_SIZE);
}

void* payloadOf(void* header) { return static_cast<uint8_t*>(header) + MemoryUtil::HEADER_SIZE; }

[[noreturn]] void throwNoMemory() { throw noresource_exception("", ErrorCode::OUT_OF_MEMORY); }

// Payload size that makes header plus payload the smallest multiple of
// 2^bits not below size + 32, after the checks the aligned functions share.
uint32_t alignedPayload(uint32_t size, uint32_t* granted, uint32_t bits)
{
    if (granted == nullptr || bits > 31)
        throw logic_exception("", ErrorCode::ARGUMENT_REQUIRED);
    uint64_t unit = uint64_t(1) << bits;
    // Example: size 100 and bits 6 give unit 64; 100 + 32 + 63 = 195 rounds down to 192, so the
    // payload is 160 and the block fills three 64-byte units.
    uint64_t total = (uint64_t(size) + MemoryUtil::HEADER_SIZE + unit - 1) & ~(unit - 1);
    uint64_t payload = total - MemoryUtil::HEADER_SIZE;
    // Rounding can pass 32 bits when size is near UINT32_MAX; that is reported as out of memory.
    if (payload > UINT32_MAX)
        throwNoMemory();
    return static_cast<uint32_t>(payload);
}

} // namespace

void* MemoryUtil::xmalloc(size_t size)
{
    // A zero size asks for 1 byte, so a null result only ever means failure.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throwNoMemory();
    return p;
}

void* MemoryUtil::xcalloc(size_t size)
{
    void* p = std::calloc(size == 0 ? 1 : size, 1);
    if (p == nullptr)
        throwNoMemory();
    return p;
}

void* MemoryUtil::xrealloc(void* pointer, size_t size)
{
    void* p = std::realloc(pointer, size == 0 ? 1 : size);
    if (p == nullptr)
        throwNoMemory();
    return p;
}

void* MemoryUtil::allocBlock(uint32_t size, const Allocator* allocator)
{
    if (allocator == nullptr)
        allocator = &DEFAULT_ALLOCATOR;
    // Header and payload come from one allocation; the size_t sum keeps size + 32 from wrapping at
    // UINT32_MAX.
    void* memory = allocator->alloc(allocator->context, size_t(size) + HEADER_SIZE);
    if (memory == nullptr)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(memory);
    header->refcount = 1;
    header->flags = 0;
    header->size = size;
    header->reserved = 0;
    header->allocator = allocator;
    header->padding = 0;
    // Callers see only the payload; the header sits 32 bytes before it.
    return payloadOf(memory);
}

void* MemoryUtil::xallocBlock(uint32_t size, const Allocator* allocator)
{
    void* payload = allocBlock(size, allocator);
    if (payload == nullptr)
        throwNoMemory();
    return payload;
}

void* MemoryUtil::xallocBlockAligned(uint32_t size, uint32_t* granted, uint32_t bits, const Allocator* allocator)
{
    // The checks and rounding come first, so a bad granted or bits throws before anything is
    // allocated.
    uint32_t payloadSize = alignedPayload(size, granted, bits);
    void* payload = xallocBlock(payloadSize, allocator);
    *granted = payloadSize;
    return payload;
}

void* MemoryUtil::reallocBlock(void* payload, uint32_t size)
{
    // A null payload acts as a fresh allocBlock with the default allocator.
    if (payload == nullptr)
        return allocBlock(size, nullptr);
    BlockHeader* header = headerOf(payload);
    const Allocator* allocator = header->allocator;
    // An allocator without realloc cannot resize, so null is returned and the old block is left as
    // it was.
    if (allocator->realloc == nullptr)
        return nullptr;
    size_t oldTotal = size_t(header->size) + HEADER_SIZE;
    size_t newTotal = size_t(size) + HEADER_SIZE;
    if ((header->flags & BLOCK_WIPE) != 0) {
        // realloc may move the bytes and free the old copy unwiped, so a
        // secret block moves by hand: new block, copy, wipe, free.
        void* memory = allocator->alloc(allocator->context, newTotal);
        if (memory == nullptr)
            return nullptr;
        // The header is copied along, so refcount, flags and allocator carry over; only size is
        // rewritten.
        std::memcpy(memory, header, oldTotal < newTotal ? oldTotal : newTotal);
        explicit_bzero(header, oldTotal);
        if (allocator->free != nullptr)
            allocator->free(allocator->context, header);
        static_cast<BlockHeader*>(memory)->size = size;
        return payloadOf(memory);
    }
    void* memory = allocator->realloc(allocator->context, header, newTotal);
    if (memory == nullptr)
        return nullptr;
    // Only size changes in the header; realloc keeps the other fields.
    static_cast<BlockHeader*>(memory)->size = size;
    return payloadOf(memory);
}

void* MemoryUtil::xreallocBlock(void* payload, uint32_t size)
{
    void* result = reallocBlock(payload, size);
    if (result == nullptr)
        throwNoMemory();
    return result;
}

void* MemoryUtil::xreallocBlockAligned(void* payload, uint32_t size, uint32_t* granted, uint32_t bits)
{
    uint32_t payloadSize = alignedPayload(size, granted, bits);
    // granted is written only after xreallocBlock has succeeded, since a failure throws first.
    void* result = xreallocBlock(payload, payloadSize);
    *granted = payloadSize;
    return result;
}

void MemoryUtil::releaseBlock(void* payload) noexcept
{
    if (payload == nullptr)
        return;
    BlockHeader* header = headerOf(payload);
    // Only the call that takes the count to zero wipes and frees; other holders keep the block.
    if (Platform::atomicDecrement(&header->refcount) != 0)
        return;
    if ((header->flags & BLOCK_WIPE) != 0)
        explicit_bzero(payload, header->size);
    const Allocator* allocator = header->allocator;
    // The block's own allocator frees it; a null free skips freeing.
    if (allocator->free != nullptr)
        allocator->free(allocator->context, header);
}

void MemoryUtil::addRefBlock(void* payload) noexcept
{
    if (payload != nullptr)
        Platform::atomicIncrement(&headerOf(payload)->refcount);
}

int32_t MemoryUtil::getBlockRefCount(const void* payload) noexcept
{
    // Every write to a value asks this first, so it is a plain acquire load
    // rather than a read-modify-write: a count of 1 cannot rise behind the
    // caller's back, because only the caller's own object could be copied.
    return payload == nullptr ? 0 : __atomic_load_n(&headerOf(payload)->refcount, __ATOMIC_ACQUIRE);
}

uint32_t MemoryUtil::getBlockSize(const void* payload) noexcept
{
    // This is the payload size as last set by allocation or reallocation, not counting the header.
    return payload == nullptr ? 0 : headerOf(payload)->size;
}

void MemoryUtil::setBlockSecure(void* payload) noexcept
{
    // Marks the block so that releaseBlock and reallocBlock wipe its bytes before they are given
    // back.
    if (payload != nullptr)
        headerOf(payload)->flags |= BLOCK_WIPE;
}

void MemoryUtil::clearBlockSecure(void* payload) noexcept
{
    if (payload != nullptr)
        headerOf(payload)->flags &= ~BLOCK_WIPE;
}

bool MemoryUtil::isBlockSecure(const void* payload) noexcept
{
    return payload != nullptr && (headerOf(payload)->flags & BLOCK_WIPE) != 0;
}

} // namespace orrin
