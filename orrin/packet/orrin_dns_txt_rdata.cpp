/*
 * Reads and writes TXT data as a list of character strings, each preceded by a one-byte length.
 */
#include "orrin_dns_txt_rdata.h"

#include "orrin_dns_write_cursor.h"

namespace orrin {

// Reads length-prefixed strings until the cursor reaches the end of the data, so empty data gives
// an empty list. A length byte that points past the data makes the whole parse fail with 0.
uint32_t DnsTxtRdata::parse(const uint8_t* message, uint32_t length, uint32_t offset, uint32_t rdlength)
{
    DnsCursor cursor(nullptr, 0, 0);
    if (!dataCursor(message, length, offset, rdlength, cursor))
        return 0;
    strings.clear();
    while (!cursor.atEnd()) {
        uint8_t n = 0;
        const uint8_t* text = nullptr;
        cursor.readU8(n);
        if (!cursor.readSpan(n, text))
            return 0;
        strings.add(String(reinterpret_cast<const char*>(text), n));
    }
    return cursor.offset();
}

// Each string is written as its length byte and its bytes. A string over MAX_STRING_LENGTH, or one
// that no longer fits in room, fails the whole write with 0. Strings already written stay in the
// buffer.
uint32_t DnsTxtRdata::buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const
{
    DnsWriteCursor cursor(message, room, offset);
    if (message == nullptr)
        return 0;
    for (const String& text : strings.getPayload()) {
        if (text.length() > MAX_STRING_LENGTH || !cursor.putU8(static_cast<uint8_t>(text.length())) ||
            !cursor.putBytes(reinterpret_cast<const uint8_t*>(text.c_str()), text.length()))
            return 0;
    }
    return cursor.offset();
}

// Counts one length byte per string plus the string, capped at MAX_STRING_LENGTH. For example,
// "ab" and "" give 3 + 1 = 4. The 64-bit sum is clamped to UINT32_MAX so that a huge list cannot
// wrap.
uint32_t DnsTxtRdata::getEstimatedSize() const noexcept
{
    uint64_t size = 0;
    for (const String& text : strings.getPayload())
        size += 1 + (text.length() < MAX_STRING_LENGTH ? text.length() : MAX_STRING_LENGTH);
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

} // namespace orrin
