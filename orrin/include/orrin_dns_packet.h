#ifndef ORRIN_DNS_PACKET_H
#define ORRIN_DNS_PACKET_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_dns_header.h"
#include "orrin_dns_question_record.h"
#include "orrin_dns_resource_record.h"

#include <cstdint>

namespace orrin {

// A whole DNS message: the header and the question, answer, authority and
// additional sections. It is written either into a caller's buffer under
// the size limit of UDP or TCP, cut with TC where it does not fit, or
// without limit into a Bytes, raising on errors; and it parses a received
// message through bounded cursors, accepting it only when every entry reads
// and the last one ends exactly at the end of the bytes.
//
// The header's four counts are set by the list setters, addQuestion and
// parse; a build writes the header as it stands and does not count the
// lists. A copy shares the lists until one side changes them.
class DnsPacket {
public:
    // Build flags.
    static constexpr uint32_t BUILD_UDP = 1;
    static constexpr uint32_t BUILD_TCP = 2;
    static constexpr uint32_t BUILD_CHECK_COUNTS = 4;
    // The room of a UDP message, and of a TCP message: the largest length
    // its 2-byte length prefix can carry.
    static constexpr uint32_t MAX_UDP_SIZE = 512;
    static constexpr uint32_t MAX_TCP_SIZE = 65535;
    static constexpr uint32_t MAX_RECORDS = 65535;
    // Compression lets two wire bytes stand for a whole name, so parse
    // bounds the name text one message may expand into: 8 bytes per byte
    // of the message plus 64 KiB, far above what real responses hold.
    static constexpr uint32_t NAME_TEXT_PER_BYTE = 8;
    static constexpr uint32_t NAME_TEXT_ALLOWANCE = 65536;

    DnsPacket() = default;
    DnsPacket(const DnsPacket&) = default;
    DnsPacket& operator=(const DnsPacket&) = default;
    virtual ~DnsPacket() = default;

    void setId(uint16_t value) noexcept { header.setId(value); }
    uint16_t getId() const noexcept { return header.getId(); }
    void setFlags(uint16_t value) noexcept { header.setFlags(value); }
    uint16_t getFlags() const noexcept { return header.getFlags(); }
    const DnsHeader& getHeader() const noexcept { return header; }

    // More than 65535 entries raise ErrorCode::TOO_MANY "Too many question records:
    // size=%u." and leave the packet unchanged; otherwise the list is
    // replaced and QDCOUNT set to its size.
    void setQuestions(const DnsQuestionRecordL& questions);
    // With QDCOUNT already 65535 raises ErrorCode::TOO_MANY "Too many question records:
    // size=%u."; otherwise appends a copy and adds 1 to QDCOUNT.
    void addQuestion(const DnsQuestionRecord& question);
    const DnsQuestionRecordL& getQuestions() const noexcept { return questions; }
    // As setQuestions, with "Too many answer records: size=%u.", "Too many
    // authority records: size=%u." and "Too many additional records:
    // size=%u."; ANCOUNT, NSCOUNT or ARCOUNT is set to the list's size.
    void setAnswers(const DnsResourceRecordL& records);
    void setAuthorities(const DnsResourceRecordL& records);
    void setAdditionals(const DnsResourceRecordL& records);
    const DnsResourceRecordL& getAnswers() const noexcept { return answers; }
    const DnsResourceRecordL& getAuthorities() const noexcept { return authorities; }
    const DnsResourceRecordL& getAdditionals() const noexcept { return additionals; }

    // A header of zeros and four empty lists.
    void clear();

    // Writes the message into the buffer and returns its length, 0 for a
    // null buffer or one of 11 bytes or less. The room is the buffer's
    // length, at most 512 with BUILD_UDP and at most 65535 with BUILD_TCP.
    // The first entry that does not fit or cannot be written ends the
    // message: TC is set and it and every later entry are left out, the
    // counts staying as they are. With BUILD_CHECK_COUNTS, a message
    // without TC whose list sizes differ from its counts gets RCODE 1. The
    // packet itself is not changed. Never raises.
    uint32_t build(uint32_t flags, uint8_t* buffer, uint32_t length) const;
    // With BUILD_UDP or BUILD_TCP, the message built as above into a
    // buffer of that room. Otherwise the message without limit, every
    // entry appended (names compressed against all before them); errors
    // raise: ErrorCode::MALFORMED_DATA "Invalid FQDN: '%.*s'" and "Invalid resource data.",
    // ErrorCode::TOO_MANY "Resource size is too large: estimated size=%u." and
    // "Resource size is too large: size=%u.". BUILD_CHECK_COUNTS as above.
    Bytes build(uint32_t flags) const;
    Bytes build() const { return build(0); }

    // Reads a message. The lists are emptied first (not for a null
    // pointer, which gives false and changes nothing); fewer than 12 bytes
    // give false with the header as it was; then QDCOUNT questions and
    // ANCOUNT, NSCOUNT and ARCOUNT records are read in order. The first
    // entry that fails gives false with the entries before it kept; bytes
    // after the last entry give false with all entries kept. So does an
    // entry that would take the names read beyond the bound on name text.
    // Never raises except for lack of memory.
    bool parse(const uint8_t* data, uint32_t length);
    bool parse(const cbytes& data) { return parse(data.data, data.length); }

private:
    // The flags word for the header of a finished message.
    uint16_t finalFlags(uint16_t flags, uint32_t buildFlags) const noexcept;

    DnsHeader header;
    DnsQuestionRecordL questions;
    DnsResourceRecordL answers;
    DnsResourceRecordL authorities;
    DnsResourceRecordL additionals;
};

} // namespace orrin

#endif
