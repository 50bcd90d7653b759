/*
 * Reads and writes SRV data: priority, weight and port as 16-bit values, then a target name.
 */
#include "orrin_dns_srv_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

uint32_t DnsSrvRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    // 6 bytes are the three 16-bit fields that come before the target name.
    if (!dataCursor(message, length, offset, rdlength, cursor) || cursor.remaining() < 6)
        return 0;
    cursor.readBe16(priority);
    cursor.readBe16(weight);
    cursor.readBe16(port);
    // The name reader appends, so the old target is cleared before the read.
    target.clear();
    if (!cursor.readName(target))
        return 0;
    return cursor.offset();
}

uint32_t DnsSrvRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    // An overlong target is refused before anything is written.
    if (target.length() > 0xFFFF)
        return 0;
    DnsWriteCursor cursor(message, room, offset);
    if (cursor.remaining() < 6)
        return 0;
    cursor.putBe16(priority);
    cursor.putBe16(weight);
    cursor.putBe16(port);
    if (!cursor.putName(target))
        return 0;
    return cursor.offset();
}

} // namespace orrin
