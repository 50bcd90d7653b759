#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "orrin_heap_reservation.h"

namespace {

using orrin::HeapReservation;

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool RESERVES = true;
#else
constexpr bool RESERVES = false;
#endif

constexpr uint64_t MB = uint64_t(1) << 20;

uintptr_t breakAddress() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// Whether this thread allocates from the main heap, below the break: glibc
// moves a thread to another heap for good after an allocation that failed
// (as an earlier test in the same process may have made).
bool allocatesFromMainHeap()
{
    void* probe = std::malloc(64 * 1024);
    const bool below = reinterpret_cast<uintptr_t>(probe) < breakAddress();
    std::free(probe);
    return below;
}

// The VmFlags line of the mapping that holds address, from smaps.
std::string mappingFlags(uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        // A mapping's first line begins "low-high"; its fields are "Name: ...".
        unsigned long low = 0, high = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &low, &high) == 2) {
            inside = address >= low && address < high;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

// Small blocks that stay, as a parsed model's nodes do.
std::vector<void*> fill(uint64_t bytes)
{
    std::vector<void*> blocks;
    for (uint64_t total = 0; total < bytes; total += 184) {
        blocks.push_back(std::malloc(184));
        static_cast<volatile char*>(blocks.back())[0] = 1;
    }
    return blocks;
}

void release(std::vector<void*>& blocks)
{
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    blocks.clear();
}

TEST(HeapReservation, SizesForJsonText)
{
    EXPECT_EQ(HeapReservation::forJsonText(0), 0u);
    EXPECT_EQ(HeapReservation::forJsonText(10 * MB), 120 * MB);
    // Never more than half the physical memory, however large the text.
    const uint64_t physical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    EXPECT_LE(HeapReservation::forJsonText(UINT64_MAX / 2), physical / 2);
    EXPECT_GT(HeapReservation::forJsonText(UINT64_MAX / 2), 0u);
}

TEST(HeapReservation, SmallRoomDoesNothing)
{
    const uintptr_t before = breakAddress();
    for (uint64_t bytes : {uint64_t(0), uint64_t(1), HeapReservation::MIN_BYTES - 1}) {
        HeapReservation room(bytes);
        EXPECT_EQ(room.getGrowth(), 0u) << bytes;
    }
    EXPECT_EQ(breakAddress(), before);
}

// The heap grows once by the room, marked for huge pages; the memory
// stays while the reservation lives and goes back to the system after it.
TEST(HeapReservation, GrowsTheHeapOnceAndGivesItBackAfter)
{
    if (RESERVES && !allocatesFromMainHeap())
        GTEST_SKIP() << "this thread allocates from another heap than the main one";
    const uintptr_t before = breakAddress();
    {
        HeapReservation room(64 * MB);
        if (!RESERVES) {
            EXPECT_EQ(room.getGrowth(), 0u);
            EXPECT_EQ(breakAddress(), before);
            return;
        }
        // The room at the top of the heap is the whole reservation; the
        // heap grew by what it lacked (the top may have held some already).
        EXPECT_GE(mallinfo2().keepcost, 64 * MB);
        ASSERT_GT(room.getGrowth(), 32 * MB);
        const uintptr_t reserved = breakAddress();
        EXPECT_EQ(reserved - before, room.getGrowth());
        // The first whole 2 MB page of the growth is marked.
        const uintptr_t huge = (before + 2 * MB - 1) & ~(2 * MB - 1);
        EXPECT_NE(mappingFlags(huge + 4096).find(" hg"), std::string::npos) << mappingFlags(huge + 4096);

        // Allocations fill the room without the heap growing again, and
        // freeing them keeps it.
        std::vector<void*> blocks = fill(48 * MB);
        EXPECT_EQ(breakAddress(), reserved);
        release(blocks);
        EXPECT_EQ(breakAddress(), reserved);

        // A second, smaller reservation inside the first changes nothing.
        {
            HeapReservation inner(32 * MB);
            EXPECT_EQ(inner.getGrowth(), 0u);
        }
        blocks = fill(8 * MB);
        release(blocks);
        EXPECT_EQ(breakAddress(), reserved);

        // Beyond the room the heap grows in small steps, not by the whole
        // room again.
        blocks = fill(72 * MB);
        EXPECT_GT(breakAddress(), reserved);
        EXPECT_LT(breakAddress(), reserved + 16 * MB);
        release(blocks);
    }
    // With the last reservation gone the allocator's default returns: the
    // next free at the top hands the room back.
    std::vector<void*> blocks = fill(4 * MB);
    release(blocks);
    EXPECT_LT(breakAddress(), before + 16 * MB);
}

} // namespace
