#ifndef ORRIN_NBT_HEADER_H
#define ORRIN_NBT_HEADER_H

#include "orrin_dns_header.h"

#include <cstdint>

namespace orrin {

// The 12-byte header of a NetBIOS name service message. Its wire form is the
// DNS header's (id, flags, QDCOUNT, ANCOUNT, NSCOUNT, ARCOUNT, each
// big-endian), so it is one: this adds only the flag names NetBIOS uses
// beside DNS's AA, TC, RD, RA and RCODE: R 0x8000 (response), OPCODE 0x7800
// and B 0x0010 (broadcast). A new header is all zeros.
class NbtHeader : public DnsHeader {
public:
    static constexpr uint16_t FLAG_R = 0x8000;
    static constexpr uint16_t MASK_OPCODE = 0x7800;
    static constexpr uint16_t FLAG_B = 0x0010;
};

} // namespace orrin

#endif
