#include "orrin_big_int_block.h"

#include "orrin_exception.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace orrin {

namespace {

struct BlockHeader {
    std::atomic<int32_t> refcount;
    // Holders of a shared block (copies of one number in several threads)
    // may mark it at the same time.
    std::atomic<uint32_t> flags;
    uint32_t size;
    uint8_t padding[20];
};
static_assert(sizeof(BlockHeader) == 32, "the payload must follow a 32-byte header");

constexpr uint32_t WIPE = 1;
constexpr uint64_t GRANULE = 1024;
// Keeps every byte size below 4 GB so that header arithmetic stays in 32 bits.
constexpr uint32_t MAX_WORDS = (0xFFFFFFFFu - 2 * GRANULE) / 4;

BlockHeader* headerOf(const uint32_t* payload)
{
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(payload) - sizeof(BlockHeader));
}

uint32_t* payloadOf(BlockHeader* header) { return reinterpret_cast<uint32_t*>(header + 1); }

[[noreturn]] void outOfMemory() { throw noresource_exception("", ErrorCode::OUT_OF_MEMORY); }

uint64_t grantedBytes(uint32_t words)
{
    if (words > MAX_WORDS)
        outOfMemory();
    uint64_t total = (uint64_t(words) * 4 + sizeof(BlockHeader) + GRANULE - 1) / GRANULE * GRANULE;
    return total - sizeof(BlockHeader);
}

} // namespace

uint32_t* BigIntBlock::allocate(uint32_t words, uint32_t& grantedWords, bool wipe)
{
    uint64_t bytes = grantedBytes(words);
    void* memory = std::malloc(bytes + sizeof(BlockHeader));
    if (memory == nullptr)
        outOfMemory();
    BlockHeader* header = new (memory) BlockHeader;
    header->refcount.store(1, std::memory_order_relaxed);
    header->flags.store(wipe ? WIPE : 0, std::memory_order_relaxed);
    header->size = static_cast<uint32_t>(bytes);
    grantedWords = static_cast<uint32_t>(bytes / 4);
    return payloadOf(header);
}

uint32_t* BigIntBlock::reallocate(uint32_t* payload, uint32_t words, uint32_t& grantedWords)
{
    BlockHeader* old = headerOf(payload);
    bool wipe = (old->flags.load(std::memory_order_relaxed) & WIPE) != 0;
    // realloc could move a secret and leave the old copy behind unwiped, so
    // the payload is always copied into a fresh block and the old one released.
    uint32_t* grown = allocate(words, grantedWords, wipe);
    std::memcpy(grown, payload, old->size < grantedWords * 4 ? old->size : grantedWords * 4);
    release(payload);
    return grown;
}

void BigIntBlock::release(uint32_t* payload) noexcept
{
    if (payload == nullptr)
        return;
    BlockHeader* header = headerOf(payload);
    if (header->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (header->flags.load(std::memory_order_relaxed) & WIPE)
        explicit_bzero(payload, header->size);
    header->~BlockHeader();
    std::free(header);
}

void BigIntBlock::addRef(uint32_t* payload) noexcept
{
    if (payload != nullptr)
        headerOf(payload)->refcount.fetch_add(1, std::memory_order_relaxed);
}

int32_t BigIntBlock::getRefCount(const uint32_t* payload) noexcept
{
    return payload == nullptr ? 0 : headerOf(payload)->refcount.load(std::memory_order_acquire);
}

void BigIntBlock::setSecure(uint32_t* payload, bool secure) noexcept
{
    if (payload == nullptr)
        return;
    BlockHeader* header = headerOf(payload);
    if (secure)
        header->flags.fetch_or(WIPE, std::memory_order_relaxed);
    else if (header->refcount.load(std::memory_order_acquire) == 1)
        // A shared block stays wiped: another holder may keep a secret in it.
        header->flags.fetch_and(~WIPE, std::memory_order_relaxed);
}

bool BigIntBlock::isSecure(const uint32_t* payload) noexcept
{
    return payload != nullptr && (headerOf(payload)->flags.load(std::memory_order_relaxed) & WIPE) != 0;
}

} // namespace orrin
