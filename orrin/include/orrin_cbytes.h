#ifndef ORRIN_CBYTES_H
#define ORRIN_CBYTES_H

#include <cstdint>

namespace orrin {

// Read-only view of bytes owned by someone else, passed by value. The view
// never owns or frees its memory; it stays valid only while the owner keeps
// the bytes where they are.
struct cbytes {
    const uint8_t* data;
    uint32_t length;

    constexpr cbytes() noexcept : data(nullptr), length(0) {}
    constexpr cbytes(const uint8_t* p, uint32_t n) noexcept : data(p), length(n) {}
};

// Writable view of bytes: the span an owner hands out for the caller to fill
// (Bytes::prepareAppend, Bytes::getWritable).
struct bytes {
    uint8_t* data;
    uint32_t length;

    constexpr bytes() noexcept : data(nullptr), length(0) {}
    constexpr bytes(uint8_t* p, uint32_t n) noexcept : data(p), length(n) {}
    constexpr operator cbytes() const noexcept { return cbytes(data, length); }
};

} // namespace orrin

#endif
