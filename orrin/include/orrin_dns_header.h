#ifndef ORRIN_DNS_HEADER_H
#define ORRIN_DNS_HEADER_H

#include "orrin_cbytes.h"

#include <cstdint>

namespace orrin {

// The fixed 12-byte header of a DNS message: six unsigned 16-bit fields, in
// wire order id, flags, QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT, each big-endian.
// The flags stay one word (QR 0x8000, OPCODE 0x7800, AA 0x0400, TC 0x0200,
// RD 0x0100, RA 0x0080, RCODE 0x000F); callers compose it. A new header is
// all zeros.
class DnsHeader {
public:
    static constexpr uint32_t SIZE = 12;
    static constexpr uint16_t FLAG_QR = 0x8000;
    static constexpr uint16_t FLAG_AA = 0x0400;
    static constexpr uint16_t FLAG_TC = 0x0200;
    static constexpr uint16_t FLAG_RD = 0x0100;
    static constexpr uint16_t FLAG_RA = 0x0080;
    static constexpr uint16_t MASK_RCODE = 0x000F;

    DnsHeader() noexcept = default;
    DnsHeader(const DnsHeader&) noexcept = default;
    DnsHeader& operator=(const DnsHeader&) noexcept = default;
    virtual ~DnsHeader() = default;

    // All six fields 0.
    void clear() noexcept;

    void setId(uint16_t value) noexcept { id = value; }
    uint16_t getId() const noexcept { return id; }
    void setFlags(uint16_t value) noexcept { flags = value; }
    uint16_t getFlags() const noexcept { return flags; }
    void setQdcount(uint16_t value) noexcept { qdcount = value; }
    uint16_t getQdcount() const noexcept { return qdcount; }
    void setAncount(uint16_t value) noexcept { ancount = value; }
    uint16_t getAncount() const noexcept { return ancount; }
    void setNscount(uint16_t value) noexcept { nscount = value; }
    uint16_t getNscount() const noexcept { return nscount; }
    void setArcount(uint16_t value) noexcept { arcount = value; }
    uint16_t getArcount() const noexcept { return arcount; }

    // Reads the six fields from the first 12 bytes and returns 12; a null
    // pointer or fewer than 12 bytes give 0 and leave the header unchanged.
    uint32_t parse(const uint8_t* data, uint32_t length) noexcept;
    uint32_t parse(const cbytes& data) noexcept { return parse(data.data, data.length); }
    // Writes the six fields into the first 12 bytes of out, which the
    // caller guarantees; returns 12 (0 for a null
    // pointer).
    uint32_t build(uint8_t* out) const noexcept;

private:
    uint16_t id = 0;
    uint16_t flags = 0;
    uint16_t qdcount = 0;
    uint16_t ancount = 0;
    uint16_t nscount = 0;
    uint16_t arcount = 0;
};

} // namespace orrin

#endif
