#ifndef ORRIN_BIG_INT_BLOCK_H
#define ORRIN_BIG_INT_BLOCK_H

#include <cstdint>

namespace orrin {

// Shared heap blocks of 32-bit words behind the big integers. A block carries
// a 32-byte header (atomic reference count, wipe flag, payload size) in front
// of the payload; sizes are granted in whole kilobytes (header included) so
// that in-place growth rarely reallocates. A block whose wipe flag is set is
// zeroed with explicit_bzero before its memory goes back to the system, also
// when it is moved by a reallocation.
class BigIntBlock {
public:
    // A block with room for at least `words` words; `grantedWords` receives
    // the usable size. Raises ErrorCode::OUT_OF_MEMORY when memory is exhausted.
    static uint32_t* allocate(uint32_t words, uint32_t& grantedWords, bool wipe);

    // Grows a block held only by the caller, keeping its payload in place
    // (same word indexes); returns the new payload. Raises ErrorCode::OUT_OF_MEMORY.
    static uint32_t* reallocate(uint32_t* payload, uint32_t words, uint32_t& grantedWords);

    // Drops one holder; the last one wipes (when asked) and frees the block.
    static void release(uint32_t* payload) noexcept;
    static void addRef(uint32_t* payload) noexcept;
    static int32_t getRefCount(const uint32_t* payload) noexcept;
    // Marks the block to be wiped when it is freed, or unmarks it; a block
    // that several holders share is never unmarked, as another holder may
    // keep a secret in it. Holders in several threads may mark at once.
    static void setSecure(uint32_t* payload, bool secure) noexcept;
    static bool isSecure(const uint32_t* payload) noexcept;
};

} // namespace orrin

#endif
