#ifndef ORRIN_BLOCK_BUFFER_H
#define ORRIN_BLOCK_BUFFER_H

#include <cstdint>

namespace orrin {

// A one-block staging area over memory its owner holds. Filling, the valid
// bytes run from base to cursor; draining, the unread bytes run from cursor
// to base + capacity. A new BlockBuffer has all fields zero.
struct BlockBuffer {
    enum Mode : uint32_t { FILLING = 0, DRAINING = 1 };

    uint32_t mode = FILLING;
    uint8_t* base = nullptr;
    uint32_t capacity = 0;
    uint8_t* cursor = nullptr;

    // Filling and empty over `capacity` bytes at `area`.
    void startFilling(uint8_t* area, uint32_t size);
    // Draining the last `unread` of `size` bytes at `area`.
    void startDraining(uint8_t* area, uint32_t size, uint32_t unread);

    // Copies as many bytes as fit before base + capacity; returns the count.
    uint32_t fill(const uint8_t* src, uint32_t length);
    // Copies as many unread bytes as are left and asked for; returns the count.
    uint32_t drain(uint8_t* dst, uint32_t length);
    // Bytes filled (filling) or left to read (draining).
    uint32_t count() const;
    // Empty in the current mode.
    void clear();
    bool isEmpty() const;
    bool isFull() const;
};

} // namespace orrin

#endif
