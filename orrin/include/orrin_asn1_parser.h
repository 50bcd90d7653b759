#ifndef ORRIN_ASN1_PARSER_H
#define ORRIN_ASN1_PARSER_H

#include "orrin_asn1_parse_context.h"
#include "orrin_big_int.h"
#include "orrin_bits.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_time.h"

#include <cstdint>

namespace orrin {

// Typed BER reader that every ASN.1 structure decodes itself with: reads
// headers, checks tags, enters and leaves constructed elements and turns
// values into the library's value types. A thin layer over
// Asn1ParseContext, which does the octet work and raises its own format
// errors. One parser per decoding and per thread; after an exception it is
// abandoned.
//
// Value readers read the value of the header read last; each also accepts
// a header that is only cached (peeked) and consumes it first. Tag-checked
// readers read the next header, require its tag32 (else
// ErrorCode::MALFORMED_TEXT "Invalid ASN.1 tag field.Read tag32 = %08x,
// required tag32 = %08x.") and read its value. Format errors of values are
// ErrorCode::ASN1_MALFORMED or, where noted, ErrorCode::MALFORMED_DATA.
// Not checked: DER minimality, SET OF order, string repertoires.
class Asn1Parser : private noncopyable {
public:
    // Reads the block in place; it must outlive the parser.
    explicit Asn1Parser(const cbytes& block);
    explicit Asn1Parser(const smart_ptr<Asn1ParseContext>& context);
    virtual ~Asn1Parser();

    // Header operations. The reading ones raise "ASN.1 tag field too
    // short." when no header is left in the innermost element.
    Bytes readTagAndLen();
    uint32_t readTag32AndLen();
    uint32_t peekTag32AndLen();
    // False at the end of the innermost element or of the input; otherwise
    // stores the tag32 (and the read form consumes the header). A null
    // pointer raises ErrorCode::ARGUMENT_REQUIRED.
    bool readTagAndLenCalmly(uint32_t* tag32);
    bool peekTagAndLenCalmly(uint32_t* tag32);
    // Whether an element with this tag32 comes next in the innermost
    // element: how optional members are told apart. Consumes nothing.
    bool nextTagIs(uint32_t tag32);
    // Reads the next header and requires tag32 (else "Unmatched ASN.1 tag.").
    void readSpecificTagAndLen(uint32_t tag32);
    // Fetches the next header, makes its identifier that of `replacement`
    // and returns the tag32 read.
    uint32_t peekTag32AndLenXchg(uint32_t replacement);
    // The same, requiring `expected` ("Unmatched ASN.1 tag."): an IMPLICIT
    // tag read as its universal type.
    void peekSpecificTagAndLenXchg(uint32_t expected, uint32_t replacement);

    // Nesting: enter returns the depth before; leave requires the contents
    // to be used up; eoc tells whether the innermost element has no more
    // contents. The level forms leave down to that depth (eoc: to level + 1).
    uint32_t enter();
    uint32_t enter(uint32_t tag32);
    void leave();
    void leave(uint32_t level);
    bool eoc();
    bool eoc(uint32_t level);
    // Leaves every element, then requires the end of the input (else
    // "Incomplete ASN.1").
    void terminate();
    // The next whole TLV as encoded.
    Bytes readTlv();
    // The TLV inside the explicit tag tag32.
    Bytes readExplicitTlv(uint32_t tag32);

    // Value readers.
    // A primitive value of one octet, none of it read (else
    // ErrorCode::MALFORMED_DATA "Invalid ASN.1 BOOLEAN tag." or "Invalid
    // ASN.1 BOOLEAN."); any non-zero octet is true.
    bool readBooleanValue();
    // Big-endian two's complement of a primitive, definite, non-empty
    // value (else "Invalid ASN.1 INTEGER.").
    BigInt readIntegerValue();
    // The same converted by BigInt::toUint32 (its range errors).
    uint32_t readIntegerValueToUint();
    // The same into a secure value, read through a wiped buffer.
    BigInt readSecureIntegerValue();
    // BIT STRING octets; unused bits raise "Bit string is not octets.".
    Bytes readBitStringValueToBytes();
    Bits readBitStringValue();
    Bits readSecureBitStringValue();
    // OCTET STRING octets, segments of a constructed encoding joined.
    Bytes readOctetStringValue();
    Bytes readSecureOctetStringValue();
    // The length must be 0 ("Invalid ASN.1 NULL value.").
    void readNullValue();
    // The content octets as they are; empty, truncated or longer than
    // Asn1Util::MAX_OID_LENGTH raises "Invalid ASN.1 OBJECT IDENTIFIER.".
    Bytes readObjectIdentifierValue();
    // The octets unchanged (no character-set conversion), segments joined.
    String readUtf8StringValue();
    String readPrintableStringValue();
    String readTeletexStringValue();
    String readIa5StringValue();
    String readUniversalStringValue();
    String readBmpStringValue();
    // UTCTime (two-digit years below 50 are 20YY) and GeneralizedTime; the
    // whole text must be a valid time (else ErrorCode::MALFORMED_TEXT
    // "Invalid ASN.1 UtcTime value field: %a" or "Invalid ASN.1
    // GeneralizedTime value field: %a"). Constructed encodings are not
    // joined.
    Time readUtcTimeValue();
    Time readGeneralizedTimeValue();
    // The raw value octets (inner TLVs of a constructed value); an
    // indefinite value without its closing 00 00.
    Bytes readValue();

    // Tag-checked readers. The string readers (BIT STRING and OCTET STRING)
    // also take the constructed form of tag32, a segmented BER string.
    bool readBoolean(uint32_t tag32);
    BigInt readInteger(uint32_t tag32);
    uint32_t readIntegerToUint(uint32_t tag32);
    BigInt readSecureInteger(uint32_t tag32);
    Bits readBitString(uint32_t tag32);
    Bytes readBitStringToBytes(uint32_t tag32);
    Bytes readOctetString(uint32_t tag32);
    Bytes readSecureOctetString(uint32_t tag32);
    Bytes readObjectIdentifier(uint32_t tag32);
    // Reads the outer header (the one-argument form: already read), enters
    // it, reads readIntegerToUint(innerTag32) and leaves.
    uint32_t readExplicitIntegerToUint(uint32_t outerTag32, uint32_t innerTag32);
    uint32_t readExplicitIntegerToUint(uint32_t innerTag32);

    Asn1ParseContext& getContext() { return *context; }

private:
    void requireTag(uint32_t tag32);
    // requireTag, also accepting the constructed form of tag32.
    void requireStringTag(uint32_t tag32);
    // The value of a primitive, definite element (`what` names the type in
    // the error).
    Bytes readPrimitiveValue(bool secure, const char* what);
    Bits toBits(const Bytes& octets, uint8_t unusedBits, bool secure);
    String readStringValue(uint32_t universalTag32);
    Time readTimeValue(bool utc);

    smart_ptr<Asn1ParseContext> context;
};

} // namespace orrin

#endif
