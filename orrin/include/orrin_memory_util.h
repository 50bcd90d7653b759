#ifndef ORRIN_MEMORY_UTIL_H
#define ORRIN_MEMORY_UTIL_H

#include <cstddef>
#include <cstdint>

namespace orrin {

// Raising allocation functions and the shared memory block that every value
// type of the library (Bytes, String, wide strings, big integers, bit
// strings) keeps its heap storage in, so that they can take over each
// other's storage without copying.
//
// A block is a 32-byte header immediately in front of the payload; every
// pointer handed out is the payload pointer. The header holds the holder
// count, the flags (bit 0: wipe the payload before it is freed), the payload
// size and a pointer to the allocator descriptor the block came from. On a
// 64-bit system the descriptor's four fields would not fit into 32 bytes
// with the rest, so the header keeps only the pointer: an allocator passed in
// must therefore outlive every block made with it (normally a static
// object). All size arithmetic counts the 32 header bytes.
class MemoryUtil {
public:
    // Where a block's memory comes from. The functions get the context and
    // the total size (header included).
    struct Allocator {
        void* context;
        void* (*alloc)(void* context, size_t size);
        void* (*realloc)(void* context, void* memory, size_t size);
        void (*free)(void* context, void* memory);
    };

    static constexpr uint32_t HEADER_SIZE = 32;
    // Header flag: the payload is wiped before its memory goes back.
    static constexpr uint32_t BLOCK_WIPE = 0x1;

    // System malloc; failure throws noresource_exception ErrorCode::OUT_OF_MEMORY with an
    // empty message directly (not through the reporter).
    static void* xmalloc(size_t size);
    // Zero-filled allocation; failure as xmalloc.
    static void* xcalloc(size_t size);
    // System realloc; a null pointer allocates, a size of 0 counts as 1;
    // failure as xmalloc (the old memory stays valid then).
    static void* xrealloc(void* pointer, size_t size);

    // A block of `size` payload bytes from the allocator (null: the system
    // allocator); count 1, flags 0. Null when the memory cannot be had.
    static void* allocBlock(uint32_t size, const Allocator* allocator = nullptr);
    // allocBlock; null throws ErrorCode::OUT_OF_MEMORY as xmalloc does.
    static void* xallocBlock(uint32_t size, const Allocator* allocator = nullptr);
    // A block whose header plus payload is the smallest multiple of 2^bits
    // not below size + 32; *granted receives the payload size. A null
    // granted pointer or bits above 31 throws logic_exception ErrorCode::ARGUMENT_REQUIRED
    // directly; a payload that would not fit 32 bits throws ErrorCode::OUT_OF_MEMORY.
    static void* xallocBlockAligned(uint32_t size, uint32_t* granted, uint32_t bits,
                                    const Allocator* allocator = nullptr);

    // Resizes a block held by one holder only. A null payload allocates with
    // the default allocator; a block whose allocator has no realloc function
    // gives null. A block marked for wiping is never handed to realloc: a new
    // block is allocated, the payload copied, the old one wiped and freed, so
    // no copy of its bytes is left in freed memory. Null on failure (the old
    // block stays valid).
    static void* reallocBlock(void* payload, uint32_t size);
    // reallocBlock; null throws ErrorCode::OUT_OF_MEMORY.
    static void* xreallocBlock(void* payload, uint32_t size);
    // Checks and rounding as xallocBlockAligned, then xreallocBlock.
    static void* xreallocBlockAligned(void* payload, uint32_t size, uint32_t* granted, uint32_t bits);

    // Drops one holder (null ignored); the last one wipes a flagged payload
    // with explicit_bzero and frees the block.
    static void releaseBlock(void* payload) noexcept;
    // Adds one holder (null ignored).
    static void addRefBlock(void* payload) noexcept;
    // Number of holders; null gives 0.
    static int32_t getBlockRefCount(const void* payload) noexcept;
    // Payload size recorded in the header; null gives 0.
    static uint32_t getBlockSize(const void* payload) noexcept;
    // Set or clear the wipe flag (null ignored).
    static void setBlockSecure(void* payload) noexcept;
    static void clearBlockSecure(void* payload) noexcept;
    static bool isBlockSecure(const void* payload) noexcept;
};

} // namespace orrin

#endif
