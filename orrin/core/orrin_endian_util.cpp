/*
 * Writes and reads 64-bit big-endian values as two 32-bit halves, high half at offset 0; null
 * pointers write nothing and read 0.
 */
#include "orrin_endian_util.h"

namespace orrin {

void EndianUtil::putBe64(void* p, uint64_t value) noexcept
{
    if (p == nullptr)
        return;
    putBe32(p, static_cast<uint32_t>(value >> 32));
    putBe32(static_cast<uint8_t*>(p) + 4, static_cast<uint32_t>(value));
}

uint64_t EndianUtil::getBe64(const void* p) noexcept
{
    if (p == nullptr)
        return 0;
    return (uint64_t(getBe32(p)) << 32) | getBe32(static_cast<const uint8_t*>(p) + 4);
}

} // namespace orrin
