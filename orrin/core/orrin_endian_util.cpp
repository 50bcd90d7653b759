#include "orrin_endian_util.h"

namespace orrin {

void EndianUtil::putBe16(void* p, uint16_t value) noexcept
{
    if (p == nullptr)
        return;
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(value >> 8);
    b[1] = static_cast<uint8_t>(value);
}

void EndianUtil::putBe32(void* p, uint32_t value) noexcept
{
    if (p == nullptr)
        return;
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(value >> 24);
    b[1] = static_cast<uint8_t>(value >> 16);
    b[2] = static_cast<uint8_t>(value >> 8);
    b[3] = static_cast<uint8_t>(value);
}

void EndianUtil::putBe64(void* p, uint64_t value) noexcept
{
    if (p == nullptr)
        return;
    putBe32(p, static_cast<uint32_t>(value >> 32));
    putBe32(static_cast<uint8_t*>(p) + 4, static_cast<uint32_t>(value));
}

uint16_t EndianUtil::getBe16(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t EndianUtil::getBe32(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint64_t EndianUtil::getBe64(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    return (uint64_t(getBe32(p)) << 32) | getBe32(static_cast<const uint8_t*>(p) + 4);
}

} // namespace orrin
