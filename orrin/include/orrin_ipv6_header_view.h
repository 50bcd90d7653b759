#ifndef ORRIN_IPV6_HEADER_VIEW_H
#define ORRIN_IPV6_HEADER_VIEW_H

#include "orrin_endian_util.h"

#include <cstdint>
#include <cstring>

namespace orrin {

// Named fields of the 40-byte IPv6 header over bytes the caller owns (a
// FrameWriteCursor span of LENGTH, or a packet whose length was checked).
// Multi-byte fields are big-endian; no field reaches past the header. The
// view holds no bytes of its own and is copied freely.
class Ipv6HeaderView {
public:
    static constexpr uint32_t LENGTH = 40;
    static constexpr uint32_t ADDRESS_LENGTH = 16;
    static constexpr uint32_t VERSION = 6;

    explicit Ipv6HeaderView(uint8_t* header) noexcept : bytes(header) {}

    // Version 6 with the 8-bit traffic class and the 20-bit flow label.
    void setVersionClassAndFlow(uint8_t trafficClass, uint32_t flowLabel) noexcept
    {
        EndianUtil::putBe32(bytes + VERSION_CLASS_FLOW,
                            VERSION << 28 | static_cast<uint32_t>(trafficClass) << 20 | (flowLabel & 0xFFFFFu));
    }
    // The length of everything after this header.
    void setPayloadLength(uint16_t value) noexcept { EndianUtil::putBe16(bytes + PAYLOAD_LENGTH, value); }
    void setNextHeader(uint8_t value) noexcept { bytes[NEXT_HEADER] = value; }
    void setHopLimit(uint8_t value) noexcept { bytes[HOP_LIMIT] = value; }
    // Each copies ADDRESS_LENGTH bytes.
    void setSource(const uint8_t* address) noexcept { std::memcpy(bytes + SOURCE, address, ADDRESS_LENGTH); }
    void setDestination(const uint8_t* address) noexcept { std::memcpy(bytes + DESTINATION, address, ADDRESS_LENGTH); }

    uint8_t nextHeader() const noexcept { return bytes[NEXT_HEADER]; }
    const uint8_t* source() const noexcept { return bytes + SOURCE; }
    const uint8_t* destination() const noexcept { return bytes + DESTINATION; }

private:
    // Field offsets, in wire order.
    enum FIELD : uint32_t {
        VERSION_CLASS_FLOW = 0,
        PAYLOAD_LENGTH = 4,
        NEXT_HEADER = 6,
        HOP_LIMIT = 7,
        SOURCE = 8,
        DESTINATION = 24,
    };
    static_assert(DESTINATION + ADDRESS_LENGTH == LENGTH, "the fields fill the header");

    uint8_t* bytes;
};

} // namespace orrin

#endif
