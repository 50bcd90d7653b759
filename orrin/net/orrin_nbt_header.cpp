/*
 * Reads and writes the fixed header of a NetBIOS name packet: six 16-bit big-endian fields, the
 * id, the flags and four section counts, twelve bytes in all.
 */
#include "orrin_nbt_header.h"

#include "orrin_dns_cursor.h"
#include "orrin_endian_util.h"

namespace orrin {

uint32_t NbtHeader::parse(const uint8_t* data, uint32_t length) noexcept
{
    DnsCursor cursor(data, length, 0);
    // A short buffer returns 0 and leaves every field unchanged.
    if (cursor.remaining() < SIZE)
        return 0;
    cursor.readBe16(id);
    cursor.readBe16(flags);
    cursor.readBe16(qdcount);
    cursor.readBe16(ancount);
    cursor.readBe16(nscount);
    cursor.readBe16(arcount);
    return SIZE;
}

uint32_t NbtHeader::build(uint8_t* out) const noexcept
{
    // Only null is checked; out must hold at least SIZE bytes.
    if (out == nullptr)
        return 0;
    EndianUtil::putBe16(out, id);
    EndianUtil::putBe16(out + 2, flags);
    EndianUtil::putBe16(out + 4, qdcount);
    EndianUtil::putBe16(out + 6, ancount);
    EndianUtil::putBe16(out + 8, nscount);
    EndianUtil::putBe16(out + 10, arcount);
    return SIZE;
}

} // namespace orrin
