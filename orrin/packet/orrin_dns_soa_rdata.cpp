/*
 * Reads and writes SOA data: two names followed by five 32-bit counters.
 */
#include "orrin_dns_soa_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

// Both names are cleared first because the name reader appends to its output. Returns the offset
// after the last counter, which the record parser checks against the end of the data.
uint32_t DnsSoaRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    if (!dataCursor(message, length, offset, rdlength, cursor))
        return 0;
    primaryServerName.clear();
    mailboxName.clear();
    // 20 bytes are five 32-bit values: serial, refresh, retry, expire and minimum.
    if (!cursor.readName(primaryServerName) || !cursor.readName(mailboxName) || cursor.remaining() < 20)
        return 0;
    cursor.readBe32(serial);
    cursor.readBe32(refresh);
    cursor.readBe32(retry);
    cursor.readBe32(expire);
    cursor.readBe32(minimum);
    return cursor.offset();
}

uint32_t DnsSoaRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    // Text longer than 65535 bytes is refused before any byte is written.
    if (primaryServerName.length() > 0xFFFF || mailboxName.length() > 0xFFFF)
        return 0;
    DnsWriteCursor cursor(message, room, offset);
    if (!cursor.putName(primaryServerName) || !cursor.putName(mailboxName) || cursor.remaining() < 20)
        return 0;
    cursor.putBe32(serial);
    cursor.putBe32(refresh);
    cursor.putBe32(retry);
    cursor.putBe32(expire);
    cursor.putBe32(minimum);
    return cursor.offset();
}

} // namespace orrin
