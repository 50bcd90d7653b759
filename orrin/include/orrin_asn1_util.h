#ifndef ORRIN_ASN1_UTIL_H
#define ORRIN_ASN1_UTIL_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Conversions between the tag32 word that names an ASN.1 tag throughout the
// engine and the BER/DER identifier octets, DER length octets, and the text
// form of OBJECT IDENTIFIER content. Stateless; safe from any thread.
//
// tag32: bits 31-30 the class (universal, application, context, private),
// bit 29 the constructed flag, bits 28-0 the tag number. The top three bits
// are those of the first identifier octet, so 0x20000010 is SEQUENCE,
// 0x8000000n [n] IMPLICIT on a primitive type and 0xA000000n [n] EXPLICIT.
//
// Format errors are raised with ErrorCode::ASN1_MALFORMED unless a member
// says otherwise.
class Asn1Util {
public:
    static constexpr uint32_t CLASS_MASK = 0xC0000000;
    static constexpr uint32_t CONSTRUCTED = 0x20000000;
    static constexpr uint32_t NUMBER_MASK = 0x1FFFFFFF;
    // Room an identifier field and a length field may need.
    static constexpr uint32_t MAX_TAG_OCTETS = 6;
    static constexpr uint32_t MAX_LENGTH_OCTETS = 5;
    // Longest OBJECT IDENTIFIER content accepted: enough for any real OID,
    // small enough that turning a hostile subidentifier into decimal text
    // stays cheap.
    static constexpr uint32_t MAX_OID_LENGTH = 4096;

    // Number of identifier octets at the start of tlv. Raises "ASN.1 tag
    // field length = 0." on an empty span and "ASN.1 tag field too short."
    // when the field runs past its end.
    static uint32_t scanTag(const cbytes& tlv);
    // The same count, 0 when the span is empty or the field incomplete.
    static uint32_t scanTagCalmly(const cbytes& data) noexcept;

    // Writes the minimal identifier octets of tag32 (room for
    // MAX_TAG_OCTETS) and returns their count.
    static uint32_t encodeTag32(uint8_t* out, uint32_t tag32) noexcept;
    static Bytes encodeTag32(uint32_t tag32);
    // Writes the minimal DER length octets (room for MAX_LENGTH_OCTETS) and
    // returns their count; never the indefinite form.
    static uint32_t encodeLength(uint8_t* out, uint32_t length) noexcept;

    // The tag32 of a span holding exactly one identifier field. Raises "ASN.1
    // tag field length is 0." (empty), "Invalid ASN.1 tag field." (octets
    // after the field), "ASN.1 tag field too short." (field not terminated)
    // and, with ErrorCode::ASN1_TAG_TOO_LONG, "ASN.1 tag field too long." (a
    // number above 29 bits). Leading 0x80 octets of a long number are
    // accepted.
    static uint32_t decodeTag32(const cbytes& tagField);

    // The constructed bit of the first octet; false for an empty span.
    static bool isConstructed(const cbytes& tagField) noexcept;
    // Same class and tag number, the constructed bit ignored; two empty spans
    // are equal, an empty and a non-empty one are not.
    static bool equalsTag(const cbytes& a, const cbytes& b) noexcept;

    // Dotted decimal text of OBJECT IDENTIFIER content (subidentifiers of any
    // size); empty when the content is empty, longer than MAX_OID_LENGTH or
    // ends inside a subidentifier.
    static String buildOidStringCalmly(const cbytes& content);
    // The same, raising "Invalid ASN.1 binary oid." instead of answering
    // empty.
    static String buildOidString(const cbytes& content);

private:
    static void appendSubidentifier(String& out, const uint8_t* begin, const uint8_t* end, bool first);
};

} // namespace orrin

#endif
