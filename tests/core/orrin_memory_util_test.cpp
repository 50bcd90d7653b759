/*
 * Tests MemoryUtil's counted blocks. Each payload lies HEADER_SIZE bytes past the start of what
 * the allocator returns, and its size, holder count and secure mark are queried through the
 * payload pointer. Allocations can go through a caller-supplied Allocator made of a context plus
 * alloc, realloc and free callbacks. Recorder and the rec callbacks form such an allocator: they
 * count reallocs and frees and note whether a freed payload was all zero, which is how the tests
 * see wiping. Further tests cover aligned sizes, a missing realloc callback and failing plain
 * allocations.
 */
#include "orrin_exception.h"
#include "orrin_memory_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using orrin::MemoryUtil;

// An allocator that records, at the moment memory is given back, whether
// the payload still held any non-zero byte, and that counts realloc calls.
struct Recorder {
    int reallocs = 0;
    int frees = 0;
    std::vector<bool> freedClean;
};

void* recAlloc(void*, size_t size) { return std::malloc(size); }

void* recRealloc(void* context, void* memory, size_t size)
{
    static_cast<Recorder*>(context)->reallocs++;
    return std::realloc(memory, size);
}

void recFree(void* context, void* memory)
{
    Recorder* r = static_cast<Recorder*>(context);
    // The allocator sees the start of the header, so the payload begins HEADER_SIZE bytes in. Its
    // size is read before the memory goes back.
    const uint8_t* payload = static_cast<const uint8_t*>(memory) + MemoryUtil::HEADER_SIZE;
    uint32_t size = MemoryUtil::getBlockSize(payload);
    bool clean = true;
    for (uint32_t i = 0; i < size; ++i)
        clean = clean && payload[i] == 0;
    r->freedClean.push_back(clean);
    r->frees++;
    std::free(memory);
}

// Runs f and returns the code of any orrin::exception it throws, or -1 when nothing is thrown.
template <typename F>
int32_t thrownCode(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return -1;
}

TEST(MemoryUtil, BlockHeaderIs32BytesAndCountsHolders)
{
    void* p = MemoryUtil::xallocBlock(100);
    // Payloads come back on a 16-byte boundary with one holder and the requested size.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(MemoryUtil::getBlockRefCount(p), 1);
    EXPECT_EQ(MemoryUtil::getBlockSize(p), 100u);
    MemoryUtil::addRefBlock(p);
    EXPECT_EQ(MemoryUtil::getBlockRefCount(p), 2);
    MemoryUtil::releaseBlock(p);
    EXPECT_EQ(MemoryUtil::getBlockRefCount(p), 1);
    // The second release drops the count to zero and frees the block. Null pointers read as 0
    // holders and are ignored by addRefBlock and releaseBlock.
    MemoryUtil::releaseBlock(p);
    EXPECT_EQ(MemoryUtil::getBlockRefCount(nullptr), 0);
    MemoryUtil::releaseBlock(nullptr);
    MemoryUtil::addRefBlock(nullptr);
}

TEST(MemoryUtil, LastHolderOfASecureBlockWipesItBeforeFreeing)
{
    Recorder r;
    MemoryUtil::Allocator a = {&r, recAlloc, recRealloc, recFree};
    void* secret = MemoryUtil::xallocBlock(64, &a);
    // Non-zero bytes make a missed wipe visible in recFree.
    std::memset(secret, 0x5A, 64);
    MemoryUtil::setBlockSecure(secret);
    MemoryUtil::addRefBlock(secret);
    MemoryUtil::releaseBlock(secret);
    // One holder remains after the first release, so nothing is freed yet.
    EXPECT_EQ(r.frees, 0);
    MemoryUtil::releaseBlock(secret);
    ASSERT_EQ(r.frees, 1);
    EXPECT_TRUE(r.freedClean[0]);

    void* plain = MemoryUtil::xallocBlock(64, &a);
    std::memset(plain, 0x5A, 64);
    // Without setBlockSecure the bytes reach free untouched.
    MemoryUtil::releaseBlock(plain);
    ASSERT_EQ(r.frees, 2);
    EXPECT_FALSE(r.freedClean[1]);
}

TEST(MemoryUtil, ResizingASecureBlockMovesItByHandAndWipesTheOldOne)
{
    Recorder r;
    MemoryUtil::Allocator a = {&r, recAlloc, recRealloc, recFree};
    // Both a growing and a shrinking resize are checked.
    for (uint32_t newSize : {4000u, 16u}) {
        uint8_t* p = static_cast<uint8_t*>(MemoryUtil::xallocBlock(100, &a));
        for (int i = 0; i < 100; ++i)
            p[i] = static_cast<uint8_t>(i + 1);
        MemoryUtil::setBlockSecure(p);
        uint8_t* q = static_cast<uint8_t*>(MemoryUtil::xreallocBlock(p, newSize));
        // A secure block never goes through the allocator's realloc. As the checks here show, a
        // new block is taken, the overlapping bytes are copied, and the old block is wiped and
        // freed.
        EXPECT_EQ(r.reallocs, 0);
        ASSERT_FALSE(r.freedClean.empty());
        EXPECT_TRUE(r.freedClean.back());
        EXPECT_TRUE(MemoryUtil::isBlockSecure(q));
        EXPECT_EQ(MemoryUtil::getBlockSize(q), newSize);
        for (uint32_t i = 0; i < std::min<uint32_t>(newSize, 100); ++i)
            ASSERT_EQ(q[i], i + 1);
        MemoryUtil::releaseBlock(q);
    }
    uint8_t* plain = static_cast<uint8_t*>(MemoryUtil::xallocBlock(100, &a));
    // A plain block does use realloc, exactly once.
    plain = static_cast<uint8_t*>(MemoryUtil::xreallocBlock(plain, 300));
    EXPECT_EQ(r.reallocs, 1);
    MemoryUtil::releaseBlock(plain);
}

TEST(MemoryUtil, AllocatorWithoutReallocCannotResize)
{
    MemoryUtil::Allocator a = {nullptr, recAlloc, nullptr, [](void*, void* m) { std::free(m); }};
    void* p = MemoryUtil::xallocBlock(10, &a);
    // Without a realloc callback the plain form returns null and the x form throws OUT_OF_MEMORY;
    // the block can still be released.
    EXPECT_EQ(MemoryUtil::reallocBlock(p, 20), nullptr);
    EXPECT_EQ(thrownCode([&] { MemoryUtil::xreallocBlock(p, 20); }), orrin::ErrorCode::OUT_OF_MEMORY);
    MemoryUtil::releaseBlock(p);
}

TEST(MemoryUtil, AlignedBlocksRoundHeaderPlusPayload)
{
    struct Case {
        uint32_t size, bits, granted;
    };
    // The grant makes header plus payload a multiple of 1 << bits. With a 32-byte header, 4065 +
    // 32 = 4097 rounds to 5120, leaving 5088, and 1 + 32 rounds to 1024, leaving 992. With 16-byte
    // rounding, 0 + 32 is already aligned and gives 0.
    const Case cases[] = {{4065, 10, 5088}, {1, 10, 992}, {992, 10, 992}, {993, 10, 2016}, {0, 4, 0}, {1, 4, 16}};
    for (const Case& c : cases) {
        uint32_t granted = 0;
        void* p = MemoryUtil::xallocBlockAligned(c.size, &granted, c.bits);
        EXPECT_EQ(granted, c.granted) << c.size;
        EXPECT_EQ(MemoryUtil::getBlockSize(p), c.granted);
        p = MemoryUtil::xreallocBlockAligned(p, c.size + 2000, &granted, c.bits);
        EXPECT_EQ((granted + MemoryUtil::HEADER_SIZE) % (1u << c.bits), 0u);
        EXPECT_GE(granted, c.size + 2000);
        MemoryUtil::releaseBlock(p);
    }
    uint32_t granted;
    // A null grant pointer and a shift of 32 are argument errors. A size near UINT32_MAX overflows
    // 32 bits once the header is added and is reported as out of memory.
    EXPECT_EQ(thrownCode([] { MemoryUtil::xallocBlockAligned(10, nullptr, 10); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { MemoryUtil::xallocBlockAligned(10, &granted, 32); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { MemoryUtil::xallocBlockAligned(UINT32_MAX - 8, &granted, 10); }), orrin::ErrorCode::OUT_OF_MEMORY);
}

TEST(MemoryUtil, ExhaustedMemoryThrowsNoResource)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer aborts on an impossible allocation instead of failing it";
#endif
    try {
        // Half the address space cannot be granted. The thrown noresource_exception carries
        // OUT_OF_MEMORY and an empty message.
        MemoryUtil::xmalloc(SIZE_MAX / 2);
        FAIL() << "allocation of half the address space succeeded";
    } catch (const orrin::noresource_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::OUT_OF_MEMORY);
        EXPECT_STREQ(e.what(), "");
    }
    // Zero-byte requests still yield a non-null pointer. The test releases these plain allocations
    // with std::free.
    void* zero = MemoryUtil::xmalloc(0);
    EXPECT_NE(zero, nullptr);
    zero = MemoryUtil::xrealloc(zero, 0);
    EXPECT_NE(zero, nullptr);
    std::free(zero);
    uint8_t* z = static_cast<uint8_t*>(MemoryUtil::xcalloc(32));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(z[i], 0);
    std::free(z);
}

} // namespace
