/*
 * Makes a cursor that ends exactly at a record's data, so data parsers cannot read past rdlength.
 * Earlier bytes stay reachable for backward name pointers.
 */
#include "orrin_dns_rdata.h"

namespace orrin {

bool DnsRdata::dataCursor(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength,
                          DnsCursor& out) noexcept
{
    // The test is written as rdlength > length - offset so that offset + rdlength cannot wrap. For
    // example, length 100, offset 90 and rdlength 20 fails.
    if (message == nullptr || offset > length || rdlength > length - offset)
        return false;
    out = DnsCursor(message, offset + rdlength, offset);
    return true;
}

} // namespace orrin
