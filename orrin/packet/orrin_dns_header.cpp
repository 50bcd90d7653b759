/*
 * Parses and builds the fixed DNS header, which is six big-endian 16-bit fields.
 */
#include "orrin_dns_header.h"

#include "orrin_dns_cursor.h"
#include "orrin_dns_write_cursor.h"

namespace orrin {

void DnsHeader::clear() noexcept
{
    *this = DnsHeader();
}

uint32_t DnsHeader::parse(const uint8_t* data, uint32_t length) noexcept
{
    DnsCursor cursor(data, length, 0);
    // Length is checked once for all SIZE bytes, so the six reads below cannot fail and their
    // results need no checking.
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

// out must hold at least SIZE bytes, because no length is passed and the write cursor is bounded
// to SIZE.
uint32_t DnsHeader::build(uint8_t* out) const noexcept
{
    if (out == nullptr)
        return 0;
    DnsWriteCursor cursor(out, SIZE, 0);
    cursor.putBe16(id);
    cursor.putBe16(flags);
    cursor.putBe16(qdcount);
    cursor.putBe16(ancount);
    cursor.putBe16(nscount);
    cursor.putBe16(arcount);
    return SIZE;
}

} // namespace orrin
