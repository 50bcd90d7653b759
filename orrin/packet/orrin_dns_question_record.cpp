/*
 * Parses and writes a DNS question: a name followed by 16-bit type and class fields.
 */
#include "orrin_dns_question_record.h"

#include "orrin_dns_cursor.h"
#include "orrin_dns_util.h"
#include "orrin_dns_write_cursor.h"
#include "orrin_endian_util.h"

namespace orrin {

uint32_t DnsQuestionRecord::parse(const uint8_t* message, uint32_t length, uint32_t offset)
{
    if (message == nullptr)
        return 0;
    DnsCursor cursor(message, length, offset);
    // Cleared first so nothing from an earlier parse carries over.
    name.clear();
    if (!cursor.readName(name))
        return 0;
    // The four bytes for type and class are checked together, so the two reads below cannot fail.
    if (cursor.remaining() < 4)
        return 0;
    cursor.readBe16(type);
    cursor.readBe16(qclass);
    return cursor.offset();
}

uint32_t DnsQuestionRecord::build(uint8_t* message, uint32_t room, uint32_t offset) const noexcept
{
    DnsWriteCursor cursor(message, room, offset);
    // Returns 0 if the name fails or fewer than 4 bytes remain, else the offset past the class.
    if (!cursor.putName(name) || cursor.remaining() < 4)
        return 0;
    cursor.putBe16(type);
    cursor.putBe16(qclass);
    return cursor.offset();
}

// The appending form grows the message as needed and has no room limit.
void DnsQuestionRecord::build(Bytes& message) const
{
    DnsUtil::writeName(message, name);
    bytes fixed = message.prepareAppend(4);
    EndianUtil::putBe16(fixed.data, type);
    EndianUtil::putBe16(fixed.data + 2, qclass);
    message.fix(4);
}

} // namespace orrin
