#ifndef ORRIN_UDP_HEADER_VIEW_H
#define ORRIN_UDP_HEADER_VIEW_H

#include "orrin_endian_util.h"

#include <cstdint>

namespace orrin {

// Named fields of the 8-byte UDP header over bytes the caller owns (a
// FrameWriteCursor span of LENGTH, or a datagram whose length was checked).
// Fields are big-endian; none reaches past the header. The view holds no
// bytes of its own and is copied freely.
class UdpHeaderView {
public:
    static constexpr uint32_t LENGTH = 8;

    explicit UdpHeaderView(uint8_t* header) noexcept : bytes(header) {}

    void setSourcePort(uint16_t value) noexcept { EndianUtil::putBe16(bytes + SOURCE_PORT, value); }
    void setDestinationPort(uint16_t value) noexcept { EndianUtil::putBe16(bytes + DESTINATION_PORT, value); }
    // Header and payload together.
    void setLength(uint16_t value) noexcept { EndianUtil::putBe16(bytes + DATAGRAM_LENGTH, value); }
    void setChecksum(uint16_t value) noexcept { EndianUtil::putBe16(bytes + CHECKSUM, value); }

private:
    // Field offsets, in wire order.
    enum FIELD : uint32_t {
        SOURCE_PORT = 0,
        DESTINATION_PORT = 2,
        DATAGRAM_LENGTH = 4,
        CHECKSUM = 6,
    };
    static_assert(CHECKSUM + 2 == LENGTH, "the fields fill the header");

    uint8_t* bytes;
};

} // namespace orrin

#endif
