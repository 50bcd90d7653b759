#ifndef ORRIN_NBT_PACKET_H
#define ORRIN_NBT_PACKET_H

#include "orrin_dns_question_record.h"
#include "orrin_nbt_header.h"
#include "orrin_nbt_resource_record.h"

#include <cstdint>

namespace orrin {

// A NetBIOS name service message: header, questions and the answer,
// authority and additional records, each list at most 65535 entries. Built
// and parsed as a DNS message. A new packet has a header of zeros and four
// empty lists.
class NbtPacket {
public:
    static constexpr uint32_t MAX_RECORDS = 65535;
    static constexpr uint32_t MAX_UDP_SIZE = 512;
    // build flags: at most 512 bytes; a list size that differs from its
    // header count in an untruncated message sets RCODE 1.
    static constexpr uint32_t BUILD_UDP = 1;
    static constexpr uint32_t BUILD_CHECK_COUNTS = 2;

    NbtPacket() = default;
    NbtPacket(const NbtPacket&) = default;
    NbtPacket& operator=(const NbtPacket&) = default;
    virtual ~NbtPacket() = default;

    void setId(uint16_t value) noexcept { header.setId(value); }
    uint16_t getId() const noexcept { return header.getId(); }
    void setFlags(uint16_t value) noexcept { header.setFlags(value); }
    uint16_t getFlags() const noexcept { return header.getFlags(); }
    const NbtHeader& getHeader() const noexcept { return header; }
    const DnsQuestionRecordL& getQuestions() const noexcept { return questions; }
    const NbtResourceRecordL& getAnswers() const noexcept { return answers; }
    const NbtResourceRecordL& getAuthorities() const noexcept { return authorities; }
    const NbtResourceRecordL& getAdditionals() const noexcept { return additionals; }

    // Appends a copy and counts it in QDCOUNT; at 65535 questions raises
    // ErrorCode::TOO_MANY "Too many question records: size=%u.".
    void addQuestion(const DnsQuestionRecord& question);
    // Appends an answer and counts it in ANCOUNT; at 65535 raises ErrorCode::TOO_MANY
    // "Too many answer records: size=%u.".
    void addAnswer(const NbtResourceRecord& record);

    // Writes header, questions, answers, authorities, additionals; the first
    // entry that does not fit sets TC and ends the message. The length, or 0
    // for a null buffer or one of fewer than 12 bytes. NB data without
    // entries raises (see NbtResourceRecord::buildCalmly).
    uint32_t build(uint32_t flags, uint8_t* buffer, uint32_t length) const;
    // Reads a whole message through a bounded cursor; true only when every
    // counted entry was read and the last one ends exactly at the end of the
    // bytes. The lists hold what was read before a failure.
    bool parse(const uint8_t* data, uint32_t length);

private:
    NbtHeader header;
    DnsQuestionRecordL questions;
    NbtResourceRecordL answers;
    NbtResourceRecordL authorities;
    NbtResourceRecordL additionals;
};

} // namespace orrin

#endif
