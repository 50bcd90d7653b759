#ifndef ORRIN_DER_ENCODER_H
#define ORRIN_DER_ENCODER_H

#include "orrin_big_int.h"
#include "orrin_bits.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_cstring.h"
#include "orrin_time.h"

#include <cstdint>

namespace orrin {

// Builds a DER encoding by appending complete TLVs to one growing buffer and
// wrapping what was written into an enclosing TLV. Lengths are always
// definite and minimal; nothing is reordered (sorting a SET OF is the
// caller's business). A value object for one encoding; every operation but
// getBytes returns the encoder so that calls chain.
//
// Every typed append takes the tag32 to write last, so one call writes a
// universal type or an IMPLICIT context tag (an INTEGER under 0x80000001 is
// [1] IMPLICIT INTEGER).
//
// Failures: null data with a non-zero length raises
// ErrorCode::ARGUMENT_REQUIRED; an encoding that would not fit in 32-bit
// lengths raises ErrorCode::TOO_MANY "ASN.1 value too long to encode.";
// exhausted memory raises from Bytes. After a failure the encoder is
// abandoned.
class DerEncoder {
public:
    DerEncoder() = default;

    // Already encoded TLVs, as they are.
    DerEncoder& append(const cbytes& encoded);
    DerEncoder& append(const Bytes& encoded);

    // Identifier, length and value octets.
    DerEncoder& addTlv(uint32_t tag32, const uint8_t* data, uint32_t length);
    DerEncoder& addTlv(uint32_t tag32, const char* data, uint32_t length);
    DerEncoder& addTlv(uint32_t tag32, const cbytes& value);
    DerEncoder& addTlv(uint32_t tag32, const cstring& text);
    DerEncoder& addTlv(uint32_t tag32, const Bytes& value);
    // The given identifier octets unchanged, then length and value.
    DerEncoder& addTlv(const cbytes& identifier, const cbytes& value);
    // One inner TLV inside an explicit outer tag.
    DerEncoder& addExplicitTlv(uint32_t outerTag32, uint32_t innerTag32, const uint8_t* data, uint32_t length);
    // An encoded TLV under the identifier octets of tag32 (IMPLICIT tagging
    // of an encoded element); its length and value are copied unchanged.
    // An empty or truncated identifier raises from Asn1Util::scanTag.
    DerEncoder& addRetaggedTlv(uint32_t tag32, const cbytes& encoded);

    // 0xFF for true, 0x00 for false.
    DerEncoder& addBoolean(bool value, uint32_t tag32);
    // Minimal big-endian two's complement; zero is one 00 octet.
    DerEncoder& addInteger(const BigInt& value, uint32_t tag32);
    DerEncoder& addInteger(uint32_t value, uint32_t tag32);
    DerEncoder& addExplicitInteger(uint32_t outerTag32, uint32_t value, uint32_t innerTag32);
    // The unused-bits octet, then the bits in ASN.1 order with the unused
    // low bits of the last octet zero.
    DerEncoder& addBitString(const Bits& bits, uint32_t tag32);
    // Whole octets: a 00 unused-bits octet, then the octets.
    DerEncoder& addBitString(const cbytes& octets, uint32_t tag32);
    DerEncoder& addOctetString(const cbytes& value, uint32_t tag32);
    DerEncoder& addOctetString(const cstring& value, uint32_t tag32);
    DerEncoder& addOctetString(const Bytes& value, uint32_t tag32);
    // OBJECT IDENTIFIER content octets as they are.
    DerEncoder& addObjectIdentifier(const cbytes& content, uint32_t tag32);
    DerEncoder& addIa5String(const cstring& text, uint32_t tag32);
    DerEncoder& addNull(uint32_t tag32);
    // YYMMDDHHMMSSZ in UTC. A year outside 1950 to 2049, which the two-digit
    // form would read back as another century, raises
    // ErrorCode::INVALID_ARGUMENT "Unsupported year for UTCTime: %d.".
    DerEncoder& addUtcTime(const Time& time, uint32_t tag32);
    // YYYYMMDDHHMMSS[.fraction]Z in UTC (TimeFormat::encodeGeneralizedTime),
    // the fraction only when it is not zero.
    DerEncoder& addGeneralizedTime(const Time& time, uint32_t tag32);

    // Everything written so far becomes the value of one TLV of tag32; the
    // header goes into the buffer's front headroom, so the contents are
    // not copied when the headroom suffices.
    DerEncoder& wrap(uint32_t tag32);
    DerEncoder& wrapSequence();
    DerEncoder& wrapSet();

    // A secure buffer is wiped when released (private-key encodings).
    DerEncoder& setSecure(bool secure);
    Bytes getBytes() const noexcept { return out; }

private:
    // Checks that `extra` more octets keep the output within 32-bit lengths.
    void checkRoom(uint64_t extra) const;
    // Writes identifier and length octets for a value of `length` octets
    // into `header` and returns their count.
    static uint32_t formHeader(uint8_t* header, uint32_t tag32, uint32_t length) noexcept;
    // Reserves room for the header and `length` value octets, writes the
    // header and returns where the value goes; commit with out.fix.
    uint8_t* beginTlv(uint32_t tag32, uint32_t length, uint32_t* headerLength);

    Bytes out;
};

} // namespace orrin

#endif
