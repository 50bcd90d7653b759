/*
 * Keeps a DNS message as a header plus four record lists and converts it to and from wire bytes.
 * The setters keep the header counts equal to the list sizes. The buffer build writes records
 * until one does not fit, then sets TC and rewrites the header with its final flags. parse clears
 * the lists, reads the header and then each section in order, limiting the total name text by a
 * budget. It accepts the message only if it ends exactly at length.
 */
#include "orrin_dns_packet.h"

#include "orrin_system.h"

namespace orrin {

namespace {

template <class L>
uint32_t writeRecords(const L& records, uint8_t* buffer, uint32_t room, uint32_t pos, bool& cut)
{
    // Once cut is set, including by an earlier section, nothing more is written. pos stays at the
    // end of the last complete record.
    for (const auto& record : records.getPayload()) {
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

// Bytes of name text an entry holds: the names are what compression lets a
// message multiply, everything else is bounded by its own wire bytes.
uint32_t nameText(const DnsQuestionRecord& question) noexcept
{
    return question.getName().length();
}

// Adds the names carried inside CNAME, PTR, SRV and SOA data. A record with no resource counts
// only its owner name.
uint32_t nameText(const DnsResourceRecord& record) noexcept
{
    uint32_t size = record.getName().length();
    switch (record.getResource() != nullptr ? record.getResourceKind() : DnsResourceRecord::KIND_NONE) {
    case DnsResourceRecord::TYPE_CNAME: size += record.getResourceCname().getName().length(); break;
    case DnsResourceRecord::TYPE_PTR: size += record.getResourcePtr().getName().length(); break;
    case DnsResourceRecord::TYPE_SRV: size += record.getResourceSrv().getTarget().length(); break;
    case DnsResourceRecord::TYPE_SOA:
        size += record.getResourceSoa().getPrimaryServerName().length();
        size += record.getResourceSoa().getMailboxName().length();
        break;
    default: break;
    }
    return size;
}

template <class L>
uint32_t readEntries(L& entries, uint32_t count, const uint8_t* data, uint32_t length, uint32_t pos,
                     uint64_t& budget)
{
    // Each entry's name text is charged against the shared budget. Running out, or any parse
    // failure, returns 0 and stops the whole parse.
    for (uint32_t i = 0; i < count; ++i) {
        typename L::value_type entry;
        const uint32_t next = entry.parse(data, length, pos);
        if (next == 0)
            return 0;
        const uint32_t text = nameText(entry);
        if (text > budget)
            return 0;
        budget -= text;
        entries.push_back(std::move(entry));
        pos = next;
    }
    return pos;
}

} // namespace

void DnsPacket::setQuestions(const DnsQuestionRecordL& list)
{
    // A list that is too large raises before anything changes.
    if (list.size() > MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many question records: size=%u.", static_cast<uint32_t>(list.size()));
    questions = list;
    header.setQdcount(static_cast<uint16_t>(list.size()));
}

void DnsPacket::addQuestion(const DnsQuestionRecord& question)
{
    // Checks the header's qdcount, not the list size, so the two must be kept in step.
    if (header.getQdcount() >= MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many question records: size=%u.", MAX_RECORDS);
    questions.add(question);
    header.setQdcount(static_cast<uint16_t>(header.getQdcount() + 1));
}

void DnsPacket::setAnswers(const DnsResourceRecordL& records)
{
    if (records.size() > MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many answer records: size=%u.", static_cast<uint32_t>(records.size()));
    answers = records;
    header.setAncount(static_cast<uint16_t>(records.size()));
}

void DnsPacket::setAuthorities(const DnsResourceRecordL& records)
{
    if (records.size() > MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many authority records: size=%u.", static_cast<uint32_t>(records.size()));
    authorities = records;
    header.setNscount(static_cast<uint16_t>(records.size()));
}

void DnsPacket::setAdditionals(const DnsResourceRecordL& records)
{
    if (records.size() > MAX_RECORDS)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Too many additional records: size=%u.", static_cast<uint32_t>(records.size()));
    additionals = records;
    header.setArcount(static_cast<uint16_t>(records.size()));
}

void DnsPacket::clear()
{
    header.clear();
    questions.clear();
    answers.clear();
    authorities.clear();
    additionals.clear();
}

uint16_t DnsPacket::finalFlags(uint16_t flags, uint32_t buildFlags) const noexcept
{
    // The check is skipped for truncated messages, where fewer records than the counts were
    // written on purpose.
    if ((buildFlags & BUILD_CHECK_COUNTS) == 0 || (flags & DnsHeader::FLAG_TC) != 0)
        return flags;
    if (questions.size() == header.getQdcount() && answers.size() == header.getAncount() &&
        authorities.size() == header.getNscount() && additionals.size() == header.getArcount())
        return flags;
    // On any mismatch the RCODE bits are replaced with 1. Example: qdcount 2 with one stored
    // question.
    return static_cast<uint16_t>((flags & ~DnsHeader::MASK_RCODE) | 1);
}

uint32_t DnsPacket::build(uint32_t flags, uint8_t* buffer, uint32_t length) const
{
    if (buffer == nullptr || length < DnsHeader::SIZE)
        return 0;
    uint32_t room = length;
    // Room is capped by the transport limit even when the buffer is larger.
    if ((flags & BUILD_UDP) != 0 && room > MAX_UDP_SIZE)
        room = MAX_UDP_SIZE;
    if ((flags & BUILD_TCP) != 0 && room > MAX_TCP_SIZE)
        room = MAX_TCP_SIZE;
    // The header goes out first to reserve its bytes. It is rewritten at the end once TC and the
    // final flags are known.
    header.build(buffer);
    uint32_t pos = DnsHeader::SIZE;
    bool cut = false;
    for (const DnsQuestionRecord& question : questions.getPayload()) {
        // Questions use build rather than buildCalmly, and a cut here also stops all later
        // sections.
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
    if (cut)
        word |= DnsHeader::FLAG_TC;
    // A copy is rewritten so the stored header stays unchanged.
    DnsHeader written(header);
    written.setFlags(finalFlags(word, flags));
    written.build(buffer);
    return pos;
}

Bytes DnsPacket::build(uint32_t flags) const
{
    if ((flags & BUILD_UDP) != 0) {
        // UDP builds in a stack buffer of MAX_UDP_SIZE and copies only the bytes written.
        uint8_t buffer[MAX_UDP_SIZE];
        return Bytes(buffer, build(flags, buffer, MAX_UDP_SIZE));
    }
    Bytes message;
    if ((flags & BUILD_TCP) != 0) {
        const uint32_t length = build(flags, message.prepareAppend(MAX_TCP_SIZE).data, MAX_TCP_SIZE);
        message.fix(length);
        return message;
    }
    // Without a transport flag the message grows as needed and is never truncated, so TC is never
    // set here.
    message.fix(header.build(message.prepareAppend(DnsHeader::SIZE).data));
    for (const DnsQuestionRecord& question : questions.getPayload())
        question.build(message);
    for (const DnsResourceRecord& record : answers.getPayload())
        record.build(message);
    for (const DnsResourceRecord& record : authorities.getPayload())
        record.build(message);
    for (const DnsResourceRecord& record : additionals.getPayload())
        record.build(message);
    const uint16_t word = finalFlags(header.getFlags(), flags);
    // The header is rewritten only when finalFlags changed the flags.
    if (word != header.getFlags()) {
        DnsHeader written(header);
        written.setFlags(word);
        written.build(message.getWritable().data);
    }
    return message;
}

bool DnsPacket::parse(const uint8_t* data, uint32_t length)
{
    if (data == nullptr)
        return false;
    // The lists are cleared before the header is read. A failed parse can leave them partly
    // filled.
    questions.clear();
    answers.clear();
    authorities.clear();
    additionals.clear();
    if (header.parse(data, length) == 0)
        return false;
    // The budget grows with message size. For 512 bytes it is 512 * NAME_TEXT_PER_BYTE +
    // NAME_TEXT_ALLOWANCE, computed in 64 bits so the product cannot overflow.
    uint64_t budget = static_cast<uint64_t>(length) * NAME_TEXT_PER_BYTE + NAME_TEXT_ALLOWANCE;
    uint32_t pos = readEntries(questions, header.getQdcount(), data, length, DnsHeader::SIZE, budget);
    if (pos != 0)
        pos = readEntries(answers, header.getAncount(), data, length, pos, budget);
    if (pos != 0)
        pos = readEntries(authorities, header.getNscount(), data, length, pos, budget);
    if (pos != 0)
        pos = readEntries(additionals, header.getArcount(), data, length, pos, budget);
    // Trailing bytes after the last record make the parse fail.
    return pos != 0 && pos == length;
}

} // namespace orrin
