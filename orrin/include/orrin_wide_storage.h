#ifndef ORRIN_WIDE_STORAGE_H
#define ORRIN_WIDE_STORAGE_H

#include "orrin_block_storage.h"

#include <cstdint>

namespace orrin {

// The storage of the strings of 4-byte units (Wstring, Xstring): the design
// of BlockStorage in units instead of bytes, without the headroom (these
// strings never grow at the front). Up to 15 units inline, else a shared
// memory block (MemoryUtil) that copies share and the first write unshares;
// the content starts at the block's first unit and the block's recorded
// size gives the capacity. The block pointer shares its bytes with the
// inline units, so a value of many short strings (a parsed JSON document)
// stays small.
//
// A size the caller asks for (prepare) is granted as asked: a short text
// gets a block of its own length, not a fixed minimum. Appending grows
// geometrically (prepareGrowth). Blocks beyond 4 KB are rounded so that
// header plus payload is a multiple of 1 KB.
//
// Invariants: the unit after the content is 0; content in a block whose
// count is above 1 is never written; a secure storage marks every block it
// allocates for wiping and wipes its inline units when it leaves them.
// Instantiated for wchar_t and uint32_t units.
template <typename Unit>
class WideStorage {
public:
    static constexpr uint32_t INLINE_CAPACITY = 15;
    static constexpr uint32_t FLAG_NULL = 0x1;
    static constexpr uint32_t FLAG_SECURE = 0x2;
    // The content is in `block`, not in inlineBuffer.
    static constexpr uint32_t FLAG_BLOCK = 0x4;

    WideStorage() noexcept;
    // Shares o's block or copies its inline units; takes its flags.
    WideStorage(const WideStorage& o) noexcept;
    // Takes over o's storage and leaves o empty.
    WideStorage(WideStorage&& o) noexcept;
    ~WideStorage();
    WideStorage& operator=(const WideStorage&) = delete;

    bool isInline() const noexcept { return (flags & FLAG_BLOCK) == 0; }
    bool isShared() const noexcept;
    Unit* data() noexcept { return isInline() ? inlineBuffer : block; }
    const Unit* data() const noexcept { return isInline() ? inlineBuffer : block; }
    // Units that fit without moving the storage (the terminating 0 aside).
    uint32_t capacity() const noexcept;

    // Room for `required` units, keeping the first `keep` content units;
    // clears the null flag. Raises ErrorCode::OUT_OF_MEMORY when memory runs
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

    union {
        Unit inlineBuffer[INLINE_CAPACITY + 1];
        Unit* block;
    };
    uint32_t length;
    uint32_t flags;

private:
    void toInline() noexcept;
};

} // namespace orrin

#endif
