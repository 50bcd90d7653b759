#ifndef ORRIN_NBT_RESOURCE_RECORD_H
#define ORRIN_NBT_RESOURCE_RECORD_H

#include "orrin_dns_raw_rdata.h"
#include "orrin_list.h"
#include "orrin_nbt_nb_rdata.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// One resource record of a NetBIOS name service message: owner name, type,
// class, TTL and data, on the wire as a DNS resource record. Type 32 holds
// NB data; every other type keeps its data as raw bytes. A new record has
// type 255, class 1, TTL 0 and empty raw data.
class NbtResourceRecord {
public:
    static constexpr uint16_t TYPE_NB = 32;
    static constexpr uint16_t KIND_RAW = 255;

    NbtResourceRecord() = default;
    NbtResourceRecord(const NbtResourceRecord&) = default;
    NbtResourceRecord& operator=(const NbtResourceRecord&) = default;
    virtual ~NbtResourceRecord() = default;

    void setName(const String& value) { name = value; }
    const String& getName() const noexcept { return name; }
    uint16_t getType() const noexcept { return type; }
    uint16_t getClass() const noexcept { return rclass; }
    void setTtl(uint32_t value) noexcept { ttl = value; }
    uint32_t getTtl() const noexcept { return ttl; }
    // Makes the record an NB record (type 32, class 1) with this data.
    void setResourceNb(const NbtNbRdata& data);
    // The NB data; a record without it raises ErrorCode::NOT_FOUND.
    const NbtNbRdata& getResourceNb() const;
    // 32 for NB data, 255 for raw data.
    uint16_t getResourceKind() const noexcept { return hasNb ? TYPE_NB : KIND_RAW; }

    // Reads the record at offset through a cursor bounded by length; the
    // offset after it, or 0 when anything is missing, malformed or the data
    // does not end exactly RDLENGTH bytes after its start.
    uint32_t parse(const uint8_t* message, uint32_t length, uint32_t offset);
    // Writes the record at offset within room (owner name compressed); 0
    // when the name or the fixed fields do not fit or the data is over 65535
    // bytes. Data that cannot be written, for lack of room or because it is
    // invalid, raises ErrorCode::MALFORMED_DATA "Invalid resource data.".
    uint32_t buildCalmly(uint8_t* message, uint32_t room, uint32_t offset) const;
    // Owner name, type, class, data kind, then the data; never the TTL.
    int compare(const NbtResourceRecord& other) const noexcept;

private:
    String name;
    uint16_t type = 255;
    uint16_t rclass = 1;
    uint32_t ttl = 0;
    bool hasNb = false;
    NbtNbRdata nb;
    DnsRawRdata raw;
};

using NbtResourceRecordL = List<NbtResourceRecord>;

} // namespace orrin

#endif
