#ifndef ORRIN_BLOCK_STORAGE_H
#define ORRIN_BLOCK_STORAGE_H

#include <cstdint>

namespace orrin {

// The storage shared by Bytes and String: 15 bytes inline, otherwise a
// shared memory block (MemoryUtil) that copies share and the first write
// unshares, with headroom in front of the content for prepends. Kept in one
// place so that the two value types have the same layout and can take over
// each other's blocks. Not polymorphic; the owner embeds it as its first
// member, so `block` equals the owner's address while the content is inline.
//
// Invariants: the byte after the content is 0; content in a block whose
// count is above 1 is never written; a secure storage keeps the wipe flag
// set on every block it allocates.
class BlockStorage {
public:
    static constexpr uint32_t INLINE_CAPACITY = 15;
    static constexpr uint32_t HEADROOM = 64;
    // Erasing at the front only advances `data` while the headroom is below
    // this; headroom of this size is given back before the storage grows.
    static constexpr uint32_t ERASE_ADVANCE_LIMIT = 4096;

    static constexpr uint32_t FLAG_NULL = 0x1;
    static constexpr uint32_t FLAG_SECURE = 0x2;

    BlockStorage() noexcept;
    // Shares `o`'s block or copies its inline bytes; takes its flags.
    BlockStorage(const BlockStorage& o) noexcept;
    // Takes over `o`'s block (or copies its inline bytes) and leaves `o` empty.
    BlockStorage(BlockStorage&& o) noexcept;
    ~BlockStorage();
    BlockStorage& operator=(const BlockStorage&) = delete;

    bool isInline() const noexcept { return block == reinterpret_cast<const uint8_t*>(this); }
    bool isShared() const noexcept;
    uint32_t headroom() const noexcept { return static_cast<uint32_t>(data - block); }

    // Makes room for `required` bytes from `data` on, keeping the first
    // `keep` content bytes, and clears the null flag (the storage steps of
    // the value types). A size the caller asks for (reserve, resize) is
    // granted as asked. Raises ErrorCode::OUT_OF_MEMORY when memory runs out.
    void prepare(uint32_t required, uint32_t keep);
    // prepare for a storage that grows by appending or inserting: beyond
    // the capacity, room for half as much again is taken (at least
    // `required`), so that n appends cost O(n) copying in all.
    void prepareGrowth(uint32_t required, uint32_t keep);
    // The capacity to ask for when `required` exceeds `capacity`: one and a
    // half times the capacity, at least `required`, at most `limit`.
    static uint32_t grownCapacity(uint32_t capacity, uint32_t required, uint64_t limit) noexcept;
    // Prepare for the current length, keeping the content and its NUL.
    void unshare();
    // Releases the block (the last holder wipes a flagged one), wipes the
    // inline bytes of a secure storage, and returns to inline, length 0.
    void release() noexcept;
    // Length 0; a shared block is released, an own block stays.
    void clear() noexcept;

    // The operations below expect checked arguments: the value types raise
    // their argument errors themselves, from their own source files.
    // Copies n bytes (n = 0 empties, releasing a shared block).
    void assignBytes(const uint8_t* p, uint32_t n);
    // Shares `o`'s block, or copies its inline bytes, and takes its flags.
    void assignShared(const BlockStorage& o) noexcept;
    // Moves o's storage here (o left empty), taking its flags.
    void assignMoved(BlockStorage& o) noexcept;
    void appendBytes(const uint8_t* p, uint32_t n);
    void prependBytes(const uint8_t* p, uint32_t n);
    void insertBytes(uint32_t pos, const uint8_t* p, uint32_t n);
    // The gap step: [pos, pos + oldLength) becomes newLength bytes long,
    // moving the bytes in front of it or behind it; the storage is unshared.
    void gap(uint32_t pos, uint32_t oldLength, uint32_t newLength);
    // prepareAppend: room for n more bytes (growing as prepareGrowth);
    // returns where they go.
    uint8_t* prepareAppend(uint32_t n);
    // Commits n bytes written after the content; false when n exceeds the room.
    bool fix(uint32_t n) noexcept;
    void resize(uint32_t n, uint8_t fill);
    void erase(uint32_t pos, uint32_t n);
    void replace(uint32_t pos, uint32_t n, uint32_t count, uint8_t value);
    void setSecure(bool secure) noexcept;

    uint8_t inlineBuffer[16];
    uint8_t* block;
    uint8_t* data;
    uint32_t length;
    uint32_t capacity;
    uint32_t flags;

private:
    void toInline() noexcept;
    bool containsPointer(const uint8_t* p) const noexcept;
};

} // namespace orrin

#endif
