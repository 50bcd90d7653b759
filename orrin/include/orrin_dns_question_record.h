#ifndef ORRIN_DNS_QUESTION_RECORD_H
#define ORRIN_DNS_QUESTION_RECORD_H

#include "orrin_bytes.h"
#include "orrin_list.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// One entry of the question section of a DNS message: a name (dotted text
// without escapes), QTYPE (255, ANY, by default) and QCLASS (1, IN, by
// default). On the wire: the name, compressed where possible, then type and
// class big-endian. A plain value; copies share the name text until written.
class DnsQuestionRecord {
public:
    DnsQuestionRecord() = default;
    DnsQuestionRecord(const String& name, uint16_t type, uint16_t qclass) : name(name), type(type), qclass(qclass) {}
    DnsQuestionRecord(const DnsQuestionRecord&) = default;
    DnsQuestionRecord& operator=(const DnsQuestionRecord&) = default;
    virtual ~DnsQuestionRecord() = default;

    void setName(const String& value) { name = value; }
    const String& getName() const noexcept { return name; }
    void setType(uint16_t value) noexcept { type = value; }
    uint16_t getType() const noexcept { return type; }
    void setClass(uint16_t value) noexcept { qclass = value; }
    uint16_t getClass() const noexcept { return qclass; }

    // Reads the question at offset of a message of the given length; the
    // offset after it, or 0 for a null message, an unreadable name or fewer
    // than 4 bytes after the name. Never raises except for lack of memory.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset);
    // Writes the question at offset within the room; the offset after it,
    // or 0 when the name cannot be written or the question does not fit
    // (bytes already written stay). Never raises.
    uint32_t build(uint8_t* message, uint32_t room, uint32_t offset) const noexcept;
    // Appends the question to a message that holds at least its header; an
    // invalid name raises ErrorCode::MALFORMED_DATA "Invalid FQDN: '%.*s'".
    void build(Bytes& message) const;

private:
    String name;
    uint16_t type = 255;
    uint16_t qclass = 1;
};

using DnsQuestionRecordL = List<DnsQuestionRecord>;

} // namespace orrin

#endif
