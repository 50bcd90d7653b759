/*
 * Reads and writes CNAME record data, which is a single domain name.
 */
#include "orrin_dns_cname_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

uint32_t DnsCnameRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    if (!dataCursor(message, length, offset, rdlength, cursor))
        return 0;
    // Cleared first so nothing from an earlier parse carries over.
    name.clear();
    if (!cursor.readName(name))
        return 0;
    return cursor.offset();
}

uint32_t DnsCnameRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    // Names longer than 0xFFFF are refused. Returns 0 on any failure, else the offset past the
    // name.
    if (name.length() > 0xFFFF || !cursor.putName(name))
        return 0;
    return cursor.offset();
}

} // namespace orrin
