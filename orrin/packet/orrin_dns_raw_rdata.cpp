/*
 * Keeps the data of any record type as uninterpreted bytes.
 */
#include "orrin_dns_raw_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

uint32_t DnsRawRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    const uint8_t* span = nullptr;
    // Copies exactly rdlength bytes. Returns 0 if they cannot be read.
    if (!dataCursor(message, length, offset, rdlength, cursor) || !cursor.readSpan(rdlength, span))
        return 0;
    data.assign(span, rdlength);
    return cursor.offset();
}

uint32_t DnsRawRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    // A null message or data that does not fit returns 0.
    if (message == nullptr || !cursor.putBytes(data.data(), data.length()))
        return 0;
    return cursor.offset();
}

} // namespace orrin
