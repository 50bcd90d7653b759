/*
 * Trims a leading run of one byte value from a range and returns a view into the same memory, not
 * a copy.
 */
#include "orrin_bytes_util.h"

namespace orrin {

cbytes BytesUtil::trimSignExtension(const uint8_t* p, uint32_t n) noexcept
{
    // The n check guards the read of p[0]; for {0xFF, 0xFF, 0x80} only {0x80} remains.
    if (n == 0 || (p[0] != 0x00 && p[0] != 0xFF))
        return cbytes(p, n);
    return trimLeading(p, n, p[0]);
}

cbytes BytesUtil::trimLeading(const uint8_t* p, uint32_t n, uint8_t value) noexcept
{
    uint32_t i = 0;
    while (i < n && p[i] == value)
        ++i;
    return cbytes(p + i, n - i);
}

} // namespace orrin
