#ifndef ORRIN_NBT_HEADER_H
#define ORRIN_NBT_HEADER_H

#include <cstdint>

namespace orrin {

// The 12-byte header of a NetBIOS name service message: id, flags, QDCOUNT,
// ANCOUNT, NSCOUNT, ARCOUNT, each big-endian, as in DNS. Flags: R 0x8000
// (response), OPCODE 0x7800, AA 0x0400, TC 0x0200, RD 0x0100, RA 0x0080,
// B 0x0010 (broadcast), RCODE 0x000F. A new header is all zeros.
class NbtHeader {
public:
    static constexpr uint32_t SIZE = 12;
    static constexpr uint16_t FLAG_R = 0x8000;
    static constexpr uint16_t MASK_OPCODE = 0x7800;
    static constexpr uint16_t FLAG_AA = 0x0400;
    static constexpr uint16_t FLAG_TC = 0x0200;
    static constexpr uint16_t FLAG_RD = 0x0100;
    static constexpr uint16_t FLAG_RA = 0x0080;
    static constexpr uint16_t FLAG_B = 0x0010;
    static constexpr uint16_t MASK_RCODE = 0x000F;

    NbtHeader() noexcept = default;
    NbtHeader(const NbtHeader&) noexcept = default;
    NbtHeader& operator=(const NbtHeader&) noexcept = default;
    virtual ~NbtHeader() = default;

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
    // pointer or fewer than 12 bytes give 0 and change nothing.
    uint32_t parse(const uint8_t* data, uint32_t length) noexcept;
    // Writes the six fields into the first 12 bytes of out, which the caller
    // guarantees; 12, or 0 for a null pointer.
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
