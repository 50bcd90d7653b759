/*
 * Assembles and splits whole NetBIOS packets, a header followed by question, answer, authority and
 * additional sections. build writes the sections first and the header last, so the header flags
 * can reflect truncation or count mismatches. parse fills the header, then reads each section
 * using the header's counts. addQuestion and addAnswer keep the header counts in step with the
 * lists.
 */
#include "orrin_nbt_packet.h"

#include "orrin_system.h"

namespace orrin {

namespace {

// Once cut is set, later calls write nothing, so the record sections stop at the first record that
// did not fit and pos stays at the end of the last complete one.
uint32_t writeRecords(const NbtResourceRecordL& records, uint8_t* buffer, uint32_t room, uint32_t pos, bool& cut)
{
    for (const NbtResourceRecord& record : records.getPayload()) {
        if (cut)
            break;
        const uint32_t next = record.buildCalmly(buffer, room, pos);
        if (next == 0)
            cut = true;
        else
            pos = next;
    }
    return pos;
}

// Each entry takes at least one wire byte, so a count can never demand more
// entries than there are bytes left; reading stops at the first failure.
template <class L>
uint32_t readEntries(L& entries, uint32_t count, const uint8_t* data, uint32_t length, uint32_t pos)
{
    for (uint32_t i = 0; i < count; ++i) {
        typename L::value_type entry;
        const uint32_t next = entry.parse(data, length, pos);
        if (next == 0 || next <= pos)
            return 0;
        entries.push_back(entry);
        pos = next;
    }
    return pos;
}

} // namespace

void NbtPacket::addQuestion(const DnsQuestionRecord& question)
{
    // Raises before changing anything once the header count has reached MAX_RECORDS.
    if (header.getQdcount() >= MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many question records: size=%u.", MAX_RECORDS);
    questions.add(question);
    header.setQdcount(static_cast<uint16_t>(header.getQdcount() + 1));
}

void NbtPacket::addAnswer(const NbtResourceRecord& record)
{
    if (header.getAncount() >= MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many answer records: size=%u.", MAX_RECORDS);
    answers.add(record);
    header.setAncount(static_cast<uint16_t>(header.getAncount() + 1));
}

uint32_t NbtPacket::build(uint32_t flags, uint8_t* buffer, uint32_t length) const
{
    if (buffer == nullptr || length < NbtHeader::SIZE)
        return 0;
    uint32_t room = length;
    // With BUILD_UDP the output is limited to MAX_UDP_SIZE even when the buffer is larger.
    if ((flags & BUILD_UDP) != 0 && room > MAX_UDP_SIZE)
        room = MAX_UDP_SIZE;
    // The body starts after room for the header, which is written only at the end.
    uint32_t pos = NbtHeader::SIZE;
    bool cut = false;
    for (const DnsQuestionRecord& question : questions.getPayload()) {
        const uint32_t next = question.build(buffer, room, pos);
        if (next == 0) {
            cut = true;
            break;
        }
        pos = next;
    }
    pos = writeRecords(answers, buffer, room, pos, cut);
    pos = writeRecords(authorities, buffer, room, pos, cut);
    pos = writeRecords(additionals, buffer, room, pos, cut);
    uint16_t word = header.getFlags();
    // A truncated packet gets the TC flag and the length of its complete part; counts are only
    // checked when nothing was cut.
    if (cut) {
        word = static_cast<uint16_t>(word | NbtHeader::FLAG_TC);
    } else if ((flags & BUILD_CHECK_COUNTS) != 0 &&
               (questions.size() != header.getQdcount() || answers.size() != header.getAncount() ||
                authorities.size() != header.getNscount() || additionals.size() != header.getArcount())) {
        // When the lists and header counts differ, the rcode bits become 1 and the other flags are
        // kept; only the copy changes, never the stored header.
        word = static_cast<uint16_t>((word & ~NbtHeader::MASK_RCODE) | 1);
    }
    NbtHeader final = header;
    final.setFlags(word);
    final.build(buffer);
    return pos;
}

bool NbtPacket::parse(const uint8_t* data, uint32_t length)
{
    questions.clear();
    answers.clear();
    authorities.clear();
    additionals.clear();
    if (header.parse(data, length) == 0)
        return false;
    // Each section starts where the previous one ended, and a 0 from any section skips the rest.
    uint32_t pos = readEntries(questions, header.getQdcount(), data, length, NbtHeader::SIZE);
    if (pos != 0)
        pos = readEntries(answers, header.getAncount(), data, length, pos);
    if (pos != 0)
        pos = readEntries(authorities, header.getNscount(), data, length, pos);
    if (pos != 0)
        pos = readEntries(additionals, header.getArcount(), data, length, pos);
    // The sections must use exactly length bytes, so trailing bytes fail the parse; on failure the
    // lists keep whatever was already read.
    return pos == length;
}

} // namespace orrin
