#include "orrin_heap_reservation.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ORRIN_HEAP_RESERVATION 1
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace orrin {

namespace {

#ifdef ORRIN_HEAP_RESERVATION
// glibc's defaults for its top pad and trim threshold (the tunables
// glibc.malloc.top_pad and glibc.malloc.trim_threshold).
constexpr int DEFAULT_TOP_PAD = 128 * 1024;
constexpr int DEFAULT_TRIM_THRESHOLD = 128 * 1024;
constexpr uintptr_t PAGE = 4096;
constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;
// The allocations that make the heap grow: below glibc's least mmap
// threshold, so that they come from the heap.
constexpr size_t NUDGE = 64 * 1024;

std::mutex& reservationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Reservations alive, and the largest room one of them asked for.
int liveReservations = 0;
uint64_t largestRoom = 0;

int clampToInt(uint64_t bytes) { return int(std::min<uint64_t>(bytes, INT32_MAX)); }

// Makes the main heap grow until `room` bytes are free at its top and marks
// what it grew by for huge pages; returns the growth. With the top pad set
// to the room, glibc grows the heap by the pad plus what one allocation
// needs once the free room at its top runs out, so allocations of NUDGE
// bytes through that room bring the growth about; they go back at once and
// stay in the top room, which the pad keeps. The pad goes back to its
// default after, so that a heap that outgrows the room grows in small steps
// again (a growth of the whole room each time could fail where overcommit
// is strict).
uint64_t growHeap(uint64_t room)
{
    const struct mallinfo2 heap = mallinfo2();
    if (heap.keepcost >= room || mallopt(M_TOP_PAD, clampToInt(room)) != 1)
        return 0;
    char* const before = static_cast<char*>(sbrk(0));
    // The nudges take the free chunks first, then the top room; they are
    // chained through their own first bytes, the last one first. A heap that
    // does not grow once all free memory is taken cannot grow in place.
    void* chain = nullptr;
    for (size_t count = 0; count < heap.fordblks / NUDGE + 4; ++count) {
        void* memory = std::malloc(NUDGE);
        if (memory == nullptr)
            break;
        *static_cast<void**>(memory) = chain;
        chain = memory;
        // Memory above the break that did not move comes from another heap.
        if (static_cast<char*>(sbrk(0)) != before || static_cast<char*>(memory) >= before)
            break;
    }
    // Freed from the last, so that each returns to the top room at once;
    // what lies beyond the pad then goes back to the system.
    while (chain != nullptr) {
        void* next = *static_cast<void**>(chain);
        std::free(chain);
        chain = next;
    }
    char* const after = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, DEFAULT_TOP_PAD);
    if (before == reinterpret_cast<char*>(-1) || after <= before)
        return 0;
    // Only whole 2 MB pages can be huge; the rest of the range keeps 4 KB
    // pages either way.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(before) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(after) & ~(PAGE - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    return uint64_t(after - before);
}
#endif

} // namespace

HeapReservation::HeapReservation(uint64_t bytes) : active(false), growth(0)
{
#ifdef ORRIN_HEAP_RESERVATION
    if (bytes < MIN_BYTES)
        return;
    std::lock_guard<std::mutex> lock(reservationMutex());
    active = true;
    ++liveReservations;
    if (bytes <= largestRoom)
        return;
    largestRoom = bytes;
    growth = growHeap(bytes);
    // Frees at the top of the heap keep the room rather than hand it back
    // while the reservation lives.
    mallopt(M_TRIM_THRESHOLD, clampToInt(bytes + DEFAULT_TRIM_THRESHOLD));
#else
    (void)bytes;
#endif
}

HeapReservation::~HeapReservation()
{
#ifdef ORRIN_HEAP_RESERVATION
    if (!active)
        return;
    std::lock_guard<std::mutex> lock(reservationMutex());
    if (--liveReservations == 0) {
        largestRoom = 0;
        mallopt(M_TRIM_THRESHOLD, DEFAULT_TRIM_THRESHOLD);
    }
#endif
}

uint64_t HeapReservation::forJsonText(uint64_t textBytes) noexcept
{
    uint64_t room = textBytes > UINT64_MAX / 12 ? UINT64_MAX : textBytes * 12;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        room = std::min(room, uint64_t(pages) * uint64_t(pageSize) / 2);
    return room;
}

} // namespace orrin
