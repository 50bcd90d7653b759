#ifndef ORRIN_ENDIAN_UTIL_H
#define ORRIN_ENDIAN_UTIL_H

#include <cstdint>

namespace orrin {

// Big-endian stores and loads at unaligned addresses. A null pointer stores
// nothing and loads 0. The 64-bit forms are two 32-bit words, high word first.
class EndianUtil {
public:
    static void putBe16(void* p, uint16_t value) noexcept;
    static void putBe32(void* p, uint32_t value) noexcept;
    static void putBe64(void* p, uint64_t value) noexcept;
    static uint16_t getBe16(const void* p) noexcept;
    static uint32_t getBe32(const void* p) noexcept;
    static uint64_t getBe64(const void* p) noexcept;
};

} // namespace orrin

#endif
