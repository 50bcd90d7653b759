/*
 * Reads big-endian fields from a bounded DNS message. Each read checks remaining first and, if too
 * few bytes are left, returns false without moving the position.
 */
#include "orrin_dns_cursor.h"

#include "orrin_dns_util.h"
#include "orrin_endian_util.h"

namespace orrin {

bool DnsCursor::readU8(uint8_t& value) noexcept
{
    if (remaining() < 1)
        return false;
    value = base[position++];
    return true;
}

bool DnsCursor::readBe16(uint16_t& value) noexcept
{
    if (remaining() < 2)
        return false;
    value = EndianUtil::getBe16(base + position);
    position += 2;
    return true;
}

bool DnsCursor::readBe32(uint32_t& value) noexcept
{
    if (remaining() < 4)
        return false;
    value = EndianUtil::getBe32(base + position);
    position += 4;
    return true;
}

bool DnsCursor::readSpan(uint32_t n, const uint8_t*& span) noexcept
{
    if (remaining() < n)
        return false;
    span = base + position;
    position += n;
    return true;
}

bool DnsCursor::skip(uint32_t n) noexcept
{
    if (remaining() < n)
        return false;
    position += n;
    return true;
}

bool DnsCursor::readName(String& out)
{
    if (atEnd())
        return false;
    // Passes the whole message from base, together with position, instead of only the bytes that
    // remain. A result of 0 means failure, and any other value is where the name ends.
    const uint32_t next = DnsUtil::readName(out, base, limit, position);
    if (next == 0)
        return false;
    position = next;
    return true;
}

} // namespace orrin
