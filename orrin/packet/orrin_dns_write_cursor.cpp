/*
 * Writes big-endian integers, raw bytes and compressed names at a moving position inside a fixed
 * buffer, and fails rather than writing past the limit. Names go through DnsUtil::writeName with
 * the whole buffer as base, so compression pointers can reach anything written before the
 * position. reserve and patchBe16 let a caller leave a 16-bit hole and fill it later.
 */
#include "orrin_dns_write_cursor.h"

#include "orrin_dns_util.h"
#include "orrin_endian_util.h"

#include <cstring>

namespace orrin {

bool DnsWriteCursor::putU8(uint8_t value) noexcept
{
    // Every put checks remaining() first and leaves the position unchanged on failure.
    if (remaining() < 1)
        return false;
    base[position++] = value;
    return true;
}

bool DnsWriteCursor::putBe16(uint16_t value) noexcept
{
    if (remaining() < 2)
        return false;
    EndianUtil::putBe16(base + position, value);
    position += 2;
    return true;
}

bool DnsWriteCursor::putBe32(uint32_t value) noexcept
{
    if (remaining() < 4)
        return false;
    EndianUtil::putBe32(base + position, value);
    position += 4;
    return true;
}

bool DnsWriteCursor::putBytes(const uint8_t* data, uint32_t n) noexcept
{
    // A zero-byte write succeeds even with null data.
    if (n == 0)
        return true;
    if (data == nullptr || remaining() < n)
        return false;
    std::memcpy(base + position, data, n);
    position += n;
    return true;
}

bool DnsWriteCursor::putName(const cstring& name) noexcept
{
    if (remaining() == 0)
        return false;
    // limit is passed as the buffer length, and the written part before position is what the
    // compression search reads.
    const uint32_t next = DnsUtil::writeName(base, limit, position, name);
    if (next == 0)
        return false;
    position = next;
    return true;
}

// Moves past n bytes without writing them and reports where they start, so patchBe16 can fill them
// later.
bool DnsWriteCursor::reserve(uint32_t n, uint32_t& at) noexcept
{
    if (remaining() < n)
        return false;
    at = position;
    position += n;
    return true;
}

void DnsWriteCursor::patchBe16(uint32_t at, uint16_t value) noexcept
{
    // An offset outside the buffer is ignored without any sign of failure.
    if (base != nullptr && at <= limit && limit - at >= 2)
        EndianUtil::putBe16(base + at, value);
}

} // namespace orrin
