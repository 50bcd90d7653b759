/*
 * Renders a parsed DnsPacket as one line of text so it can be compared as a plain string with the
 * dnspython side of the oracle. canonical writes the id and flags, then each question, then the
 * answer, authority and additional records, tagged Q, AN, NS and AR. canonicalData supplies each
 * record's type-specific tail, and text copies an orrin::String by its stored length.
 */
#ifndef VEXAL_TESTS_DNS_CANONICAL_H
#define VEXAL_TESTS_DNS_CANONICAL_H

#include "dns_test_support.h"
#include "orrin_dns_packet.h"

#include <string>

namespace dnstest {

// One line describing a message, in the same form as the dnspython side of
// the oracle prints it: names as their raw label bytes joined by ".",
// addresses and character-strings in hex, untyped data as its wire bytes.
inline std::string text(const orrin::String& s)
{
    // Copies length() bytes rather than stopping at a zero byte, so labels with embedded zeros
    // survive intact.
    return std::string(s.c_str(), s.length());
}

inline std::string canonicalData(const orrin::DnsResourceRecord& r)
{
    // Checked before the kind switch, so no typed accessor is reached for a record that has no
    // resource data.
    if (r.getResource() == nullptr)
        return "-";
    switch (r.getResourceKind()) {
    case orrin::DnsResourceRecord::TYPE_A: return toHex(r.getResourceA().getAddr());
    case orrin::DnsResourceRecord::TYPE_AAAA: return toHex(r.getResourceAaaa().getAddr());
    case orrin::DnsResourceRecord::TYPE_CNAME: return text(r.getResourceCname().getName());
    case orrin::DnsResourceRecord::TYPE_PTR: return text(r.getResourcePtr().getName());
    // SOA fields follow wire order: primary server, mailbox, then serial, refresh, retry, expire
    // and minimum in decimal.
    case orrin::DnsResourceRecord::TYPE_SOA: {
        const orrin::DnsSoaRdata& soa = r.getResourceSoa();
        return text(soa.getPrimaryServerName()) + " " + text(soa.getMailboxName()) + " " +
               std::to_string(soa.getSerial()) + " " + std::to_string(soa.getRefresh()) + " " +
               std::to_string(soa.getRetry()) + " " + std::to_string(soa.getExpire()) + " " +
               std::to_string(soa.getMinimum());
    }
    case orrin::DnsResourceRecord::TYPE_SRV: {
        const orrin::DnsSrvRdata& srv = r.getResourceSrv();
        return std::to_string(srv.getPriority()) + " " + std::to_string(srv.getWeight()) + " " +
               std::to_string(srv.getPort()) + " " + text(srv.getTarget());
    }
    // Each character-string is hex-encoded inside angle brackets and joined by commas, so string
    // boundaries stay visible even between adjacent strings.
    case orrin::DnsResourceRecord::TYPE_TXT: {
        std::string out;
        for (const orrin::String& s : r.getResourceTxt().getStrings().getPayload()) {
            if (!out.empty())
                out += ",";
            out += "<" + toHex(reinterpret_cast<const uint8_t*>(s.c_str()), s.length()) + ">";
        }
        return out;
    }
    // Every kind not listed above prints the raw rdata bytes in hex after "raw:".
    default: return "raw:" + toHex(r.getResourceRaw().getData());
    }
}

inline std::string canonical(const orrin::DnsPacket& p)
{
    std::string out = "id=" + std::to_string(p.getId()) + " flags=" + std::to_string(p.getFlags());
    for (const orrin::DnsQuestionRecord& q : p.getQuestions().getPayload())
        out += " | Q " + text(q.getName()) + " " + std::to_string(q.getType()) + " " + std::to_string(q.getClass());
    // One table of tag and section reference lets a single loop print all three record sections;
    // each record gives name, type, class and TTL in decimal, then canonicalData.
    const struct {
        const char* tag;
        const orrin::DnsResourceRecordL& records;
    } sections[] = {{"AN", p.getAnswers()}, {"NS", p.getAuthorities()}, {"AR", p.getAdditionals()}};
    for (const auto& section : sections) {
        for (const orrin::DnsResourceRecord& r : section.records.getPayload())
            out += std::string(" | ") + section.tag + " " + text(r.getName()) + " " + std::to_string(r.getType()) +
                   " " + std::to_string(r.getClass()) + " " + std::to_string(r.getTtl()) + " " + canonicalData(r);
    }
    return out;
}

} // namespace dnstest

#endif
