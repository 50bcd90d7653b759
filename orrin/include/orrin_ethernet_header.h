#ifndef ORRIN_ETHERNET_HEADER_H
#define ORRIN_ETHERNET_HEADER_H

#include "orrin_cbytes.h"

#include <cstdint>

namespace orrin {

// The 14-byte Ethernet II header of one sending endpoint: destination MAC,
// source MAC and an EtherType chosen per frame. Zero at construction.
class EthernetHeader {
public:
    // EtherTypes naming the IP version of a frame.
    enum TYPE : uint16_t {
        TYPE_IPV4 = 0x0800,
        TYPE_IPV6 = 0x86DD,
    };
    static constexpr uint32_t LENGTH = 14;
    static constexpr uint32_t MAC_LENGTH = 6;

    EthernetHeader();
    virtual ~EthernetHeader() {}

    // Exactly 6 bytes, else ErrorCode::MALFORMED_DATA "Invalid MAC address length: %u.".
    void setSource(const cbytes& mac);
    void setDestination(const cbytes& mac);

    // Writes destination, source and type (big-endian) at buffer and returns
    // 14. A null buffer raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t build(uint8_t* buffer, uint16_t type) const;

private:
    // Field offsets, in wire order; the stored EtherType is never used, as
    // every frame brings its own.
    enum FIELD : uint32_t {
        DESTINATION = 0,
        SOURCE = MAC_LENGTH,
        ETHER_TYPE = 2 * MAC_LENGTH,
    };
    static_assert(ETHER_TYPE + 2 == LENGTH, "the fields fill the header");

    uint8_t header[LENGTH];
};

} // namespace orrin

#endif
