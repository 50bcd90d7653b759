#ifndef ORRIN_TCP_HEADER_VIEW_H
#define ORRIN_TCP_HEADER_VIEW_H

#include "orrin_endian_util.h"

#include <cstdint>

namespace orrin {

// Named fields of a TCP header over bytes the caller owns: at least the 20
// fixed bytes (a FrameWriteCursor span of LENGTH, or a segment whose length
// was checked); options follow in the caller's bytes. Multi-byte fields are
// big-endian; no field reaches past the fixed header. The view holds no
// bytes of its own and is copied freely.
class TcpHeaderView {
public:
    static constexpr uint32_t LENGTH = 20;
    static constexpr uint8_t FLAG_FIN = 0x01;
    static constexpr uint8_t FLAG_SYN = 0x02;
    static constexpr uint8_t FLAG_PSH = 0x08;
    static constexpr uint8_t FLAG_ACK = 0x10;

    explicit TcpHeaderView(uint8_t* header) noexcept : bytes(header) {}

    void setSourcePort(uint16_t value) noexcept { EndianUtil::putBe16(bytes + SOURCE_PORT, value); }
    void setDestinationPort(uint16_t value) noexcept { EndianUtil::putBe16(bytes + DESTINATION_PORT, value); }
    void setSequence(uint32_t value) noexcept { EndianUtil::putBe32(bytes + SEQUENCE, value); }
    void setAcknowledgement(uint32_t value) noexcept { EndianUtil::putBe32(bytes + ACKNOWLEDGEMENT, value); }
    // The header length in bytes, options included (a multiple of 4, at
    // most 60), as the data offset; the reserved bits beside it are cleared.
    void setHeaderLength(uint32_t headerLength) noexcept
    {
        bytes[DATA_OFFSET] = static_cast<uint8_t>(headerLength / 4 << 4);
    }
    void setFlags(uint8_t value) noexcept { bytes[FLAGS] = value; }
    void setWindow(uint16_t value) noexcept { EndianUtil::putBe16(bytes + WINDOW, value); }
    void setChecksum(uint16_t value) noexcept { EndianUtil::putBe16(bytes + CHECKSUM, value); }
    void setUrgentPointer(uint16_t value) noexcept { EndianUtil::putBe16(bytes + URGENT_POINTER, value); }

private:
    // Field offsets, in wire order.
    enum FIELD : uint32_t {
        SOURCE_PORT = 0,
        DESTINATION_PORT = 2,
        SEQUENCE = 4,
        ACKNOWLEDGEMENT = 8,
        DATA_OFFSET = 12,
        FLAGS = 13,
        WINDOW = 14,
        CHECKSUM = 16,
        URGENT_POINTER = 18,
    };
    static_assert(URGENT_POINTER + 2 == LENGTH, "the fields fill the fixed header");

    uint8_t* bytes;
};

} // namespace orrin

#endif
