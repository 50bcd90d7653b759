#ifndef ORRIN_DNS_RESOURCE_RECORD_H
#define ORRIN_DNS_RESOURCE_RECORD_H

#include "orrin_bytes.h"
#include "orrin_dns_a_rdata.h"
#include "orrin_dns_aaaa_rdata.h"
#include "orrin_dns_cname_rdata.h"
#include "orrin_dns_ptr_rdata.h"
#include "orrin_dns_raw_rdata.h"
#include "orrin_dns_soa_rdata.h"
#include "orrin_dns_srv_rdata.h"
#include "orrin_dns_txt_rdata.h"
#include "orrin_list.h"
#include "orrin_string.h"

#include <cstdint>
#include <variant>

namespace orrin {

// One resource record of the answer, authority or additional section: owner
// name, TYPE (255 by default), CLASS (1, IN), TTL (0) and resource data. The
// data is held typed for A, AAAA, CNAME, SOA, PTR, TXT and SRV and as raw
// bytes for every other type; the record holds at most one typed object,
// inside itself, and its kind is the record type that object stands for
// (255 when there is none or the data is raw). The active data is what a
// build writes after the fixed fields: none, the raw bytes or the typed
// object. TYPE is written as set, so a caller that changes it after setting
// the data decides what the pair means.
//
// On the wire: owner name (compressed), TYPE, CLASS, TTL, RDLENGTH, all
// big-endian, then exactly RDLENGTH bytes of data.
class DnsResourceRecord {
public:
    static constexpr uint16_t TYPE_A = 1;
    static constexpr uint16_t TYPE_CNAME = 5;
    static constexpr uint16_t TYPE_SOA = 6;
    static constexpr uint16_t TYPE_PTR = 12;
    static constexpr uint16_t TYPE_TXT = 16;
    static constexpr uint16_t TYPE_AAAA = 28;
    static constexpr uint16_t TYPE_SRV = 33;
    static constexpr uint16_t KIND_NONE = 255;

    DnsResourceRecord() = default;
    DnsResourceRecord(const DnsResourceRecord&) = default;
    DnsResourceRecord& operator=(const DnsResourceRecord&) = default;

    void setName(const String& value) { name = value; }
    const String& getName() const noexcept { return name; }
    void setType(uint16_t value) noexcept { type = value; }
    uint16_t getType() const noexcept { return type; }
    void setClass(uint16_t value) noexcept { rclass = value; }
    uint16_t getClass() const noexcept { return rclass; }
    void setTtl(uint32_t value) noexcept { ttl = value; }
    uint32_t getTtl() const noexcept { return ttl; }

    // 4 bytes make A data (type 1), 16 bytes AAAA data (type 28); another
    // length raises ErrorCode::MALFORMED_DATA "Invalid IP address: length = %u." and leaves
    // the record unchanged.
    void setResourceAddr(const Bytes& addr);
    // Set the type to 1, 28 or 16 and make a copy of the data active.
    void setResourceA(const DnsARdata& data);
    void setResourceAaaa(const DnsAaaaRdata& data);
    void setResourceTxt(const DnsTxtRdata& data);
    // Set the type, drop the previous data and make an empty typed object
    // active, returned for filling (valid until the data is changed again).
    DnsARdata& createResourceA();
    DnsAaaaRdata& createResourceAaaa();
    DnsCnameRdata& createResourceCname();
    DnsSoaRdata& createResourceSoa();
    DnsPtrRdata& createResourcePtr();
    DnsSrvRdata& createResourceSrv();
    DnsTxtRdata& createResourceTxt();
    // Type 255, the typed object dropped, the emptied raw data active.
    DnsRawRdata& createResourceRaw();
    // No typed object (kind 255), empty raw data, nothing active.
    void clearResource() noexcept;

    // The record type the typed object stands for, 255 without one.
    uint16_t getResourceKind() const noexcept;
    // The active data, null when there is none.
    const DnsRdata* getResource() const noexcept;
    // The typed object of that kind; another kind raises ErrorCode::NOT_FOUND without a
    // message (test getType or getResourceKind first).
    const DnsARdata& getResourceA() const;
    const DnsAaaaRdata& getResourceAaaa() const;
    const DnsCnameRdata& getResourceCname() const;
    const DnsSoaRdata& getResourceSoa() const;
    const DnsPtrRdata& getResourcePtr() const;
    const DnsSrvRdata& getResourceSrv() const;
    const DnsTxtRdata& getResourceTxt() const;
    // The raw data (empty unless the data is held raw).
    const DnsRawRdata& getResourceRaw() const noexcept { return raw; }

    // Reads the record at offset; the offset after its data, or 0 for a
    // null message, an unreadable owner name, fewer than 10 fixed bytes,
    // data beyond the message, data not of its type's form, or data whose
    // parse does not end exactly RDLENGTH bytes after its start. RDLENGTH 0
    // gives a record without data whatever its type. A record that failed
    // must not be used. Never raises except for lack of memory.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset);
    // Writes the record at offset within the room; the offset after it, or
    // 0 when the owner name or the data cannot be written or does not fit,
    // or the data is over 65535 bytes. Never raises for these.
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const;
    // Appends the record to a message that holds at least its header, names
    // compressed against everything before them. Raises ErrorCode::MALFORMED_DATA "Invalid
    // FQDN: '%.*s'" for the owner name, ErrorCode::TOO_MANY "Resource size is too
    // large: estimated size=%u." or "Resource size is too large: size=%u."
    // for data over 65535 bytes and ErrorCode::MALFORMED_DATA "Invalid resource data." for
    // data that cannot be written; the message then grew at most by the
    // owner name.
    void build(Bytes& message) const;

    // Orders by owner name (as String::compare), TYPE, CLASS, then the
    // data: kinds first, then the data's own fields. The TTL takes no part.
    int compare(const DnsResourceRecord& other) const;

private:
    enum class Active { NONE, RAW, TYPED };
    using Typed = std::variant<std::monostate, DnsARdata, DnsAaaaRdata, DnsCnameRdata, DnsSoaRdata, DnsPtrRdata,
                               DnsSrvRdata, DnsTxtRdata>;

    template <class T>
    T& makeTyped(uint16_t recordType);
    template <class T>
    const T& typedAs() const;
    // An empty data object for a record type being parsed.
    DnsRdata& makeForType(uint16_t recordType);

    String name;
    uint16_t type = 255;
    uint16_t rclass = 1;
    uint32_t ttl = 0;
    Typed typed;
    DnsRawRdata raw;
    Active active = Active::NONE;
};

using DnsResourceRecordL = List<DnsResourceRecord>;

} // namespace orrin

#endif
