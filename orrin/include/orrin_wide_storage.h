#ifndef ORRIN_WIDE_STORAGE_H
#define ORRIN_WIDE_STORAGE_H

#include "orrin_block_storage.h"

#include <cstdint>

namespace orrin {

// The storage of the strings of 4-byte units (Wstring, Xstring): the design
// of BlockStorage in units instead of bytes. Up to 15 units inline, else a
// shared memory block (MemoryUtil) that copies share and the first write
// unshares, with 64 units of headroom in front of the content of a new
// block. Block requests are rounded up to multiples of 256 units (1 KB)
// while small, then so that header plus payload is a multiple of 1 KB.
//
// Invariants: the unit after the content is 0; content in a block whose
// count is above 1 is never written; a secure storage marks every block it
// allocates for wiping. Instantiated for wchar_t and uint32_t units.
template <typename Unit>
class WideStorage {
public:
    static constexpr uint32_t INLINE_CAPACITY = 15;
    static constexpr uint32_t HEADROOM = 64;
    static constexpr uint32_t FLAG_NULL = 0x1;
    static constexpr uint32_t FLAG_SECURE = 0x2;

    WideStorage() noexcept;
    // Shares o's block or copies its inline units; takes its flags.
    WideStorage(const WideStorage& o) noexcept;
    // Takes over o's storage and leaves o empty.
    WideStorage(WideStorage&& o) noexcept;
    ~WideStorage();
    WideStorage& operator=(const WideStorage&) = delete;

    bool isInline() const noexcept { return block == inlineBuffer; }
    bool isShared() const noexcept;

    // Room for `required` units from `data` on, keeping the first `keep`
    // content units; clears the null flag. Raises ErrorCode::OUT_OF_MEMORY when memory runs
    // out (the storage is unchanged then). A size the caller asks for is
    // granted as asked.
    void prepare(uint32_t required, uint32_t keep);
    // prepare for appending: beyond the capacity the storage grows as
    // BlockStorage::prepareGrowth does, geometrically.
    void prepareGrowth(uint32_t required, uint32_t keep);
    // Releases the block (the last holder wipes a flagged one), wipes the
    // inline units of a secure storage, returns to inline, length 0.
    void release() noexcept;
    // Length 0; a shared block is released, an own block stays.
    void clear() noexcept;
    // Copies n units (n = 0 empties); p may point into this storage.
    void assignUnits(const Unit* p, uint32_t n);
    void assignShared(const WideStorage& o) noexcept;
    void assignMoved(WideStorage& o) noexcept;
    // p may point into this storage.
    void appendUnits(const Unit* p, uint32_t n);
    // Room for n more units (growing as prepareGrowth); returns where they
    // go.
    Unit* prepareAppend(uint32_t n);
    // Commits n units written after the content; false when n exceeds the
    // room (nothing changes then).
    bool fix(uint32_t n) noexcept;
    void setSecure(bool secure) noexcept;

    Unit inlineBuffer[INLINE_CAPACITY + 1];
    Unit* block;
    Unit* data;
    uint32_t length;
    uint32_t capacity;
    uint32_t flags;

private:
    void toInline() noexcept;
    uint32_t headroom() const noexcept { return static_cast<uint32_t>(data - block); }
};

} // namespace orrin

#endif
