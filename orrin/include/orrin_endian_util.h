#ifndef ORRIN_ENDIAN_UTIL_H
#define ORRIN_ENDIAN_UTIL_H

#include <cstdint>

namespace orrin {

// Big-endian stores and loads at unaligned addresses. A null pointer stores
// nothing and loads 0. The 64-bit forms are two 32-bit words, high word first.
// The 16- and 32-bit forms are inline: frame and message headers are written
// with them field by field on every packet.
class EndianUtil {
public:
    static void putBe16(void* p, uint16_t value) noexcept
    {
        if (p == nullptr)
            return;
        uint8_t* b = static_cast<uint8_t*>(p);
        b[0] = static_cast<uint8_t>(value >> 8);
        b[1] = static_cast<uint8_t>(value);
    }
    static void putBe32(void* p, uint32_t value) noexcept
    {
        if (p == nullptr)
            return;
        uint8_t* b = static_cast<uint8_t*>(p);
        b[0] = static_cast<uint8_t>(value >> 24);
        b[1] = static_cast<uint8_t>(value >> 16);
        b[2] = static_cast<uint8_t>(value >> 8);
        b[3] = static_cast<uint8_t>(value);
    }
    static void putBe64(void* p, uint64_t value) noexcept;
    static uint16_t getBe16(const void* p) noexcept
    {
        if (p == nullptr)
            return 0;
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    }
    static uint32_t getBe32(const void* p) noexcept
    {
        if (p == nullptr)
            return 0;
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    }
    static uint64_t getBe64(const void* p) noexcept;
};

} // namespace orrin

#endif
