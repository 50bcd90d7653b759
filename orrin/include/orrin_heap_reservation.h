#ifndef ORRIN_HEAP_RESERVATION_H
#define ORRIN_HEAP_RESERVATION_H

#include <cstdint>

namespace orrin {

// Room on the heap, made ahead of a burst of small allocations that stay
// (the value model of a large JSON text): the heap grows once by the whole
// room, marked for transparent huge pages, instead of 128 KB at a time in
// 4 KB pages. Every fresh page costs a page fault, and on a virtual machine
// a 4 KB fault costs about 10 us, so that a model of 500 MB spends more
// time faulting its pages in than being read; in 2 MB pages the same
// memory comes in several times faster. Room that is never touched costs
// address space only.
//
// While a reservation lives, frees at the top of the heap keep the room
// instead of handing it back; the last reservation to go restores the
// allocator's default. A heap that outgrows the room grows in the usual
// small steps. A side effect that stays: glibc no longer adapts its mmap
// threshold to the sizes freed (it keeps the one it has). Only glibc's
// allocator in a build without a sanitizer is touched; elsewhere, and when
// the heap cannot grow in place, a reservation does nothing. Reservations
// may be made and ended on any thread, but the room is made in the main
// heap, the one the process's first thread allocates from: from a thread
// that allocates elsewhere a reservation only keeps frees from trimming.
class HeapReservation {
public:
    // Below this a reservation is not worth its side effect: nothing is done.
    static constexpr uint64_t MIN_BYTES = uint64_t(16) << 20;

    explicit HeapReservation(uint64_t bytes);
    ~HeapReservation();
    HeapReservation(const HeapReservation&) = delete;
    HeapReservation& operator=(const HeapReservation&) = delete;

    // The bytes by which the heap grew for this reservation (0 when nothing
    // was done, or the heap had the room already through another one).
    uint64_t getGrowth() const noexcept { return growth; }

    // The room for the value model of a JSON text of textBytes bytes: the
    // model of a typical scenario takes about ten times its text. At most
    // half the physical memory.
    static uint64_t forJsonText(uint64_t textBytes) noexcept;

private:
    bool active;
    uint64_t growth;
};

} // namespace orrin

#endif
