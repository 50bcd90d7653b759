/*
 * Reads and writes A-record data, which is exactly ADDRESS_LENGTH bytes of address.
 */
#include "orrin_dns_a_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

// Returns the offset just past the data, or 0 when rdlength differs from ADDRESS_LENGTH or the
// bytes cannot be read.
uint32_t DnsARdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    const uint8_t* span = nullptr;
    if (rdlength != ADDRESS_LENGTH || !dataCursor(message, length, offset, rdlength, cursor) ||
        !cursor.readSpan(ADDRESS_LENGTH, span))
        return 0;
    addr.assign(span, ADDRESS_LENGTH);
    return cursor.offset();
}

uint32_t DnsARdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    // Returns 0 if the stored address is not exactly ADDRESS_LENGTH bytes or does not fit in room.
    if (addr.length() != ADDRESS_LENGTH || !cursor.putBytes(addr.data(), ADDRESS_LENGTH))
        return 0;
    return cursor.offset();
}

} // namespace orrin
