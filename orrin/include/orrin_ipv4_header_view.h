#ifndef ORRIN_IPV4_HEADER_VIEW_H
#define ORRIN_IPV4_HEADER_VIEW_H

#include "orrin_endian_util.h"

#include <cstdint>
#include <cstring>

namespace orrin {

// Named fields of an IPv4 header over bytes the caller owns: at least the
// 20 fixed bytes (a FrameWriteCursor span of LENGTH, or a packet whose
// length was checked). Multi-byte fields are big-endian; no field reaches
// past the fixed header. The view holds no bytes of its own and is copied
// freely.
class Ipv4HeaderView {
public:
    static constexpr uint32_t LENGTH = 20;
    static constexpr uint32_t ADDRESS_LENGTH = 4;
    static constexpr uint32_t VERSION = 4;
    // Flags and fragment offset of an unfragmented packet that may not be
    // fragmented.
    static constexpr uint16_t DONT_FRAGMENT = 0x4000;

    explicit Ipv4HeaderView(uint8_t* header) noexcept : bytes(header) {}

    // Version 4 and the header length in bytes (a multiple of 4, at most 60).
    void setVersionAndHeaderLength(uint32_t headerLength) noexcept
    {
        bytes[VERSION_IHL] = static_cast<uint8_t>(VERSION << 4 | headerLength / 4);
    }
    void setTypeOfService(uint8_t value) noexcept { bytes[TYPE_OF_SERVICE] = value; }
    void setTotalLength(uint16_t value) noexcept { EndianUtil::putBe16(bytes + TOTAL_LENGTH, value); }
    void setIdentification(uint16_t value) noexcept { EndianUtil::putBe16(bytes + IDENTIFICATION, value); }
    void setFlagsAndFragmentOffset(uint16_t value) noexcept { EndianUtil::putBe16(bytes + FLAGS_FRAGMENT, value); }
    void setTimeToLive(uint8_t value) noexcept { bytes[TIME_TO_LIVE] = value; }
    void setProtocol(uint8_t value) noexcept { bytes[PROTOCOL] = value; }
    void setHeaderChecksum(uint16_t value) noexcept { EndianUtil::putBe16(bytes + HEADER_CHECKSUM, value); }
    // Each copies ADDRESS_LENGTH bytes.
    void setSource(const uint8_t* address) noexcept { std::memcpy(bytes + SOURCE, address, ADDRESS_LENGTH); }
    void setDestination(const uint8_t* address) noexcept { std::memcpy(bytes + DESTINATION, address, ADDRESS_LENGTH); }

    // The version nibble; it sits where every IP version keeps it.
    uint32_t version() const noexcept { return bytes[VERSION_IHL] >> 4; }
    // The header length in bytes, from the IHL nibble.
    uint32_t headerLength() const noexcept { return (bytes[VERSION_IHL] & 0x0Fu) * 4; }
    uint8_t protocol() const noexcept { return bytes[PROTOCOL]; }
    const uint8_t* source() const noexcept { return bytes + SOURCE; }
    const uint8_t* destination() const noexcept { return bytes + DESTINATION; }

private:
    // Field offsets, in wire order.
    enum FIELD : uint32_t {
        VERSION_IHL = 0,
        TYPE_OF_SERVICE = 1,
        TOTAL_LENGTH = 2,
        IDENTIFICATION = 4,
        FLAGS_FRAGMENT = 6,
        TIME_TO_LIVE = 8,
        PROTOCOL = 9,
        HEADER_CHECKSUM = 10,
        SOURCE = 12,
        DESTINATION = 16,
    };
    static_assert(DESTINATION + ADDRESS_LENGTH == LENGTH, "the fields fill the fixed header");

    uint8_t* bytes;
};

} // namespace orrin

#endif
