// The DNS exchange operations: a query from the client and the server's
// response built from the records the script describes.
#include "vexal_unit_processor.h"

#include "orrin_dns_packet.h"
#include "orrin_dns_question_record.h"
#include "orrin_dns_txt_rdata.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_system.h"

#include <atomic>

namespace vexal {

namespace {

constexpr uint16_t CLASS_IN = 1;
constexpr uint32_t RECORD_TTL = 3600;

// QR and AA set, opcode 0; the response code goes in the low four bits.
constexpr uint16_t RESPONSE_FLAGS = 0x8400;
constexpr uint16_t FLAG_TC = 0x0200;
constexpr uint16_t RCODE_NAME_ERROR = 3;

// The frame builder writes one datagram per frame of this MTU and drops
// what does not fit behind the IP and UDP headers.
constexpr uint32_t FRAME_MTU = 1500;
constexpr uint32_t UDP_HEADER_LENGTH = 8;

// Shared by every unit and thread; the first exchange of a run gets 1.
std::atomic<uint16_t> messageCounter{0};

orrin::DnsResourceRecord newRecord(const orrin::String& name, uint16_t type)
{
    orrin::DnsResourceRecord record;
    record.setName(name);
    record.setType(type);
    record.setClass(CLASS_IN);
    record.setTtl(RECORD_TTL);
    return record;
}

// A string stands for an array of that one string.
const orrin::JsonValueL* elementsOf(const orrin::JsonValue& value, orrin::JsonValueL* single)
{
    if (value.getType() == orrin::JsonValue::TYPE_ARRAY)
        return &value.refValues();
    if (value.getType() != orrin::JsonValue::TYPE_STRING)
        return nullptr;
    single->add(value);
    return single;
}

bool allStrings(const orrin::JsonValueL& values)
{
    for (const orrin::JsonValue& value : values) {
        if (value.getType() != orrin::JsonValue::TYPE_STRING)
            return false;
    }
    return true;
}

orrin::DnsResourceRecordL prefix(const orrin::DnsResourceRecordL& records, size_t count)
{
    orrin::DnsResourceRecordL kept;
    for (const orrin::DnsResourceRecord& record : records) {
        if (kept.size() == count)
            break;
        kept.add(record);
    }
    return kept;
}

// Keeps the first `count` records of answers, then authorities.
void keepRecords(orrin::DnsPacket& message, const orrin::DnsResourceRecordL& answers,
                 const orrin::DnsResourceRecordL& authorities, size_t count)
{
    const size_t answerCount = count < answers.size() ? count : answers.size();
    message.setAnswers(prefix(answers, answerCount));
    message.setAuthorities(prefix(authorities, count - answerCount));
}

// The response as it goes into one datagram of `room` bytes. One that is too
// long keeps as many whole records as fit, its counts saying exactly what it
// holds, and sets TC, as a server does, so that the datagram is never cut in
// the middle of a record.
orrin::Bytes buildResponse(orrin::DnsPacket& message, uint32_t room)
{
    orrin::Bytes whole = message.build();
    if (whole.length() <= room)
        return whole;
    const orrin::DnsResourceRecordL answers = message.getAnswers();
    const orrin::DnsResourceRecordL authorities = message.getAuthorities();
    // Longer prefixes of the record list never build shorter, so the
    // longest one that fits is found by bisection.
    size_t fits = 0;
    size_t tooLong = answers.size() + authorities.size();
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        keepRecords(message, answers, authorities, middle);
        if (message.build().length() <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    keepRecords(message, answers, authorities, fits);
    message.setFlags(static_cast<uint16_t>(message.getFlags() | FLAG_TC));
    return message.build();
}

} // namespace

void UnitProcessor::dnsOperation(uint16_t queryType, const orrin::JsonValue& nameValue,
                                 const orrin::JsonValue* answers, const orrin::JsonValue* authorities)
{
    orrin::IpPacketsRebuilderPtr builder = getPacketsRebuilder();
    const orrin::String name = toStringFromJval(nameValue);
    const uint16_t id = static_cast<uint16_t>(messageCounter.fetch_add(1) + 1);

    orrin::DnsPacket message;
    message.setId(id);
    message.setFlags(0);
    message.addQuestion(orrin::DnsQuestionRecord(name, queryType, CLASS_IN));
    builder->writeUdpPacket(orrin::IpPacketsRebuilder::CLIENT, message.build());

    if (answers != nullptr)
        message.setAnswers(makeDnsRecords(name, *answers, queryType));
    if (authorities != nullptr)
        message.setAuthorities(makeDnsRecords(name, *authorities, queryType));
    const bool described = answers != nullptr || authorities != nullptr;
    message.setFlags(described ? RESPONSE_FLAGS : RESPONSE_FLAGS | RCODE_NAME_ERROR);
    const uint32_t ipHeaderLength = builder->getServer().getAddr().length() == 16 ? 40 : 20;
    builder->writeUdpPacket(orrin::IpPacketsRebuilder::SERVER,
                            buildResponse(message, FRAME_MTU - ipHeaderLength - UDP_HEADER_LENGTH));
}

orrin::DnsResourceRecordL UnitProcessor::makeDnsRecords(const orrin::String& name, const orrin::JsonValue& value,
                                                        uint16_t queryType) const
{
    orrin::DnsResourceRecordL records;
    switch (value.getType()) {
    case orrin::JsonValue::TYPE_ARRAY:
        // For a TXT query an array of strings is the character-strings of
        // one record, as one record's text is usually split.
        if (queryType == DNS_TYPE_TXT && !value.refValues().empty() && allStrings(value.refValues()))
            return makeDnsTXTRecord(name, value);
        for (const orrin::JsonValue& element : value.refValues()) {
            for (const orrin::DnsResourceRecord& record : makeDnsRecords(name, element, queryType))
                records.add(record);
        }
        return records;
    case orrin::JsonValue::TYPE_OBJECT: {
        const orrin::JsonObject& object = value.refObject();
        if (const orrin::JsonValue* a = object.findValue("a")) {
            for (const orrin::DnsResourceRecord& record : makeDnsARecords(name, *a))
                records.add(record);
        }
        if (const orrin::JsonValue* aaaa = object.findValue("aaaa")) {
            for (const orrin::DnsResourceRecord& record : makeDnsAAAARecords(name, *aaaa))
                records.add(record);
        }
        if (const orrin::JsonValue* txt = object.findValue("txt")) {
            for (const orrin::DnsResourceRecord& record : makeDnsTXTRecord(name, *txt))
                records.add(record);
        }
        return records;
    }
    case orrin::JsonValue::TYPE_STRING:
        if (queryType == DNS_TYPE_A)
            return makeDnsARecords(name, value);
        if (queryType == DNS_TYPE_AAAA)
            return makeDnsAAAARecords(name, value);
        return makeDnsTXTRecord(name, value);
    default:
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid format for DNS records.");
    }
}

orrin::DnsResourceRecordL UnitProcessor::makeDnsARecords(const orrin::String& name,
                                                         const orrin::JsonValue& value) const
{
    orrin::JsonValueL single;
    const orrin::JsonValueL* elements = elementsOf(value, &single);
    if (elements == nullptr)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid format for DNS A records.");
    orrin::DnsResourceRecordL records;
    for (const orrin::JsonValue& element : *elements) {
        const orrin::String text = toStringFromJval(element);
        orrin::DnsResourceRecord record = newRecord(name, DNS_TYPE_A);
        record.setResourceAddr(
            orrin::InetAddress::parseNumericIpv4Name(orrin::cbytes(reinterpret_cast<const uint8_t*>(text.c_str()),
                                                                   text.length())));
        records.add(record);
    }
    return records;
}

orrin::DnsResourceRecordL UnitProcessor::makeDnsAAAARecords(const orrin::String& name,
                                                            const orrin::JsonValue& value) const
{
    orrin::JsonValueL single;
    const orrin::JsonValueL* elements = elementsOf(value, &single);
    if (elements == nullptr)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid format for DNS AAAA records.");
    orrin::DnsResourceRecordL records;
    for (const orrin::JsonValue& element : *elements) {
        const orrin::String text = toStringFromJval(element);
        orrin::DnsResourceRecord record = newRecord(name, DNS_TYPE_AAAA);
        record.setResourceAddr(orrin::InetAddress::parseNumericIpv6Name(text));
        records.add(record);
    }
    return records;
}

orrin::DnsResourceRecordL UnitProcessor::makeDnsTXTRecord(const orrin::String& name,
                                                          const orrin::JsonValue& value) const
{
    orrin::JsonValueL single;
    const orrin::JsonValueL* elements = elementsOf(value, &single);
    if (elements == nullptr)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid format for DNS TXT records.");
    orrin::DnsTxtRdata data;
    for (const orrin::JsonValue& element : *elements)
        data.addString(toStringFromJval(element));
    orrin::DnsResourceRecord record = newRecord(name, DNS_TYPE_TXT);
    record.setResourceTxt(data);
    orrin::DnsResourceRecordL records;
    records.add(record);
    return records;
}

} // namespace vexal
