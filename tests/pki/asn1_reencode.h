#ifndef VEXAL_TESTS_PKI_ASN1_REENCODE_H
#define VEXAL_TESTS_PKI_ASN1_REENCODE_H

// Walks any BER with the parser and writes it again with the DER encoder:
// indefinite lengths become definite and constructed strings are joined,
// so BER that a foreign encoder made re-encodes to the DER of the same
// values. Used by the oracle tests and the fuzz target.

#include "orrin_asn1_parser.h"
#include "orrin_der_encoder.h"

#include <cstdint>

namespace asn1_test {

constexpr uint32_t NUMBER_MASK = 0x1FFFFFFF;
constexpr uint32_t CLASS_MASK = 0xC0000000;

// Universal string types whose BER may be split into segments.
inline bool isUniversalString(uint32_t tag32)
{
    if ((tag32 & CLASS_MASK) != 0)
        return false;
    switch (tag32 & NUMBER_MASK) {
    case 4:
    case 12:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
    case 30:
        return true;
    default:
        return false;
    }
}

inline void reencodeElement(orrin::Asn1Parser& parser, orrin::DerEncoder& out)
{
    const uint32_t tag32 = parser.peekTag32AndLen();
    const uint32_t plain = tag32 & ~0x20000000u;
    if (tag32 == 1) {
        out.addBoolean(parser.readBooleanValue(), 1);
    } else if (plain == 3) {
        out.addBitString(parser.readBitStringValue(), 3);
    } else if (isUniversalString(plain)) {
        out.addTlv(plain, parser.getContext().readStringValue(plain));
    } else if ((tag32 & 0x20000000u) != 0) {
        const uint32_t level = parser.enter();
        orrin::DerEncoder inner;
        while (!parser.eoc())
            reencodeElement(parser, inner);
        parser.leave(level);
        out.append(inner.wrap(tag32).getBytes());
    } else {
        out.addTlv(tag32, parser.readValue());
    }
}

// Every element of the block, then the end of it.
inline orrin::Bytes reencode(const orrin::cbytes& ber)
{
    orrin::Asn1Parser parser(ber);
    orrin::DerEncoder out;
    uint32_t tag32;
    while (parser.peekTagAndLenCalmly(&tag32))
        reencodeElement(parser, out);
    parser.terminate();
    return out.getBytes();
}

} // namespace asn1_test

#endif
