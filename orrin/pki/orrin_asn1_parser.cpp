/*
 * Wraps an ASN.1 parse context and turns its tag-and-length headers and content octets into typed
 * values. A caller first reads or peeks a header (readTagAndLen, readSpecificTagAndLen,
 * requireTag, the Calmly peeks), then calls one of the ...Value readers on that element. The
 * readX(tag32) methods combine the two steps. enter and leave bracket the content of a constructed
 * element by level number, and terminate checks that nothing follows the outermost element. Bad
 * tags, lengths or values raise errors, while the Calmly methods return false when no header is
 * available.
 */
#include "orrin_asn1_parser.h"

#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"
#include "orrin_pointer_asn1_parse_context.h"
#include "orrin_system.h"
#include "orrin_time_elems.h"
#include "orrin_time_format.h"

namespace orrin {

namespace {

// The constructed flag as it sits in a tag32: bit 0x20 of the first tag octet, shifted into the
// top byte as decodeTag32 places it.
constexpr uint32_t CONSTRUCTED_BIT = 0x20000000;
constexpr const char* UNMATCHED = "Unmatched ASN.1 tag.";
// Two-digit UTCTime years below this are 20YY, the others 19YY.
constexpr int UTC_PIVOT = 50;

} // namespace

Asn1Parser::Asn1Parser(const cbytes& block) : context(smart_ptr<PointerAsn1ParseContext>::create(block))
{
}

// A null context is refused here, so no other method has to check context before dereferencing it.
Asn1Parser::Asn1Parser(const smart_ptr<Asn1ParseContext>& context) : context(context)
{
    if (this->context.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

Asn1Parser::~Asn1Parser() = default;

Bytes Asn1Parser::readTagAndLen()
{
    return context->readTagAndLen();
}

uint32_t Asn1Parser::readTag32AndLen()
{
    return context->readTag32AndLen();
}

uint32_t Asn1Parser::peekTag32AndLen()
{
    return context->peekTag32AndLen();
}

// Returns false instead of raising when no header is available. On success the tag is decoded and
// the cached header is dropped, which turns the peek into a read.
bool Asn1Parser::readTagAndLenCalmly(uint32_t* tag32)
{
    if (tag32 == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (!context->peekTagAndLenCalmly())
        return false;
    *tag32 = Asn1Util::decodeTag32(context->getTagOctets());
    context->dropCachedTagAndLen();
    return true;
}

// Same as readTagAndLenCalmly, but the header stays cached, so a following read or value reader
// works on this same element.
bool Asn1Parser::peekTagAndLenCalmly(uint32_t* tag32)
{
    if (tag32 == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (!context->peekTagAndLenCalmly())
        return false;
    *tag32 = Asn1Util::decodeTag32(context->getTagOctets());
    return true;
}

bool Asn1Parser::nextTagIs(uint32_t tag32)
{
    uint32_t next = 0;
    // On false from the peek, next is never compared, so an optional element can be tested for
    // without an exception.
    return peekTagAndLenCalmly(&next) && next == tag32;
}

void Asn1Parser::readSpecificTagAndLen(uint32_t tag32)
{
    // Any other tag raises ASN1_MALFORMED with the generic unmatched-tag message.
    if (context->readTag32AndLen() != tag32)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, UNMATCHED);
}

// Returns the tag actually found. readImplicitSequence passes TAG_SEQUENCE here, so the
// structure's own reader can then read the element.
uint32_t Asn1Parser::peekTag32AndLenXchg(uint32_t replacement)
{
    return context->peekTag32AndLenXchg(replacement);
}

void Asn1Parser::peekSpecificTagAndLenXchg(uint32_t expected, uint32_t replacement)
{
    if (context->peekTag32AndLenXchg(replacement) != expected)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, UNMATCHED);
}

uint32_t Asn1Parser::enter()
{
    return context->enter();
}

// The tag is checked before entering. The returned level is what leave(level) takes to get back
// out.
uint32_t Asn1Parser::enter(uint32_t tag32)
{
    readSpecificTagAndLen(tag32);
    return context->enter();
}

void Asn1Parser::leave()
{
    context->leave();
}

void Asn1Parser::leave(uint32_t level)
{
    context->leave(level);
}

bool Asn1Parser::eoc()
{
    return context->eoc();
}

bool Asn1Parser::eoc(uint32_t level)
{
    // Unwinds to level + 1, the depth just inside the element whose enter returned level, so the
    // end test applies to that element's content even if an inner read stopped early.
    context->leave(level + 1);
    return context->eoc();
}

void Asn1Parser::terminate()
{
    // Unwinds every open level. The next fetch must report FETCH_END, so any data after the
    // outermost element raises "Incomplete ASN.1".
    context->leave(0);
    if (context->fetchTagAndLen() != Asn1ParseContext::FETCH_END)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1");
}

Bytes Asn1Parser::readTlv()
{
    return context->readTlv();
}

Bytes Asn1Parser::readExplicitTlv(uint32_t tag32)
{
    // The inner element comes back whole, header included, and leave restores the depth from
    // before the wrapper.
    const uint32_t level = enter(tag32);
    Bytes tlv = context->readTlv();
    leave(level);
    return tlv;
}

bool Asn1Parser::readBooleanValue()
{
    // Value readers begin by dropping the cached header, so a header that was only peeked counts
    // as read.
    context->dropCachedTagAndLen();
    if (Asn1Util::isConstructed(context->getTagOctets()))
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid ASN.1 BOOLEAN tag.");
    // A BOOLEAN has exactly one content octet, and none of it may have been consumed yet. Any
    // nonzero octet is true.
    if (context->getLength() != 1 || context->getConsumed() != 0)
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid ASN.1 BOOLEAN.");
    uint8_t octet;
    context->readFully(&octet, 1);
    return octet != 0;
}

Bytes Asn1Parser::readPrimitiveValue(bool secure, const char* what)
{
    context->dropCachedTagAndLen();
    const uint32_t length = context->getLength();
    // Zero length is refused too, since INTEGER and OBJECT IDENTIFIER content has at least one
    // octet. The what argument names the type in the message, e.g. "Invalid ASN.1 INTEGER.".
    if (Asn1Util::isConstructed(context->getTagOctets()) || length == Asn1ParseContext::INDEFINITE || length == 0)
        ORRIN_RAISEF(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 %s.", what);
    return secure ? context->readSecureValue() : context->readValue();
}

BigInt Asn1Parser::readIntegerValue()
{
    // The content octets are taken big-endian, e.g. 01 00 gives 256.
    return BigInt().setBeBytes(readPrimitiveValue(false, "INTEGER"));
}

uint32_t Asn1Parser::readIntegerValueToUint()
{
    return readIntegerValue().toUint32();
}

BigInt Asn1Parser::readSecureIntegerValue()
{
    const Bytes octets = readPrimitiveValue(true, "INTEGER");
    BigInt value;
    value.setSecure(true);
    value.setBeBytes(octets);
    return value;
}

Bytes Asn1Parser::readBitStringValueToBytes()
{
    uint8_t unused = 0;
    Bytes octets = context->readBitStringValue(&unused, TAG_BIT_STRING);
    // Only a whole number of octets is accepted. An unused-bit count such as 3, as a 13-bit string
    // would carry, raises.
    if (unused != 0)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Bit string is not octets.");
    return octets;
}

Bits Asn1Parser::toBits(const Bytes& octets, uint8_t unusedBits, bool secure)
{
    Bits bits;
    bits.setSecure(secure);
    // The bit count is octets times 8 less the unused trailing bits, e.g. 2 octets with 3 unused
    // give 13. The product is formed in 64 bits.
    bits.setAsn1Bytes(octets.data(), uint64_t(octets.length()) * 8 - unusedBits);
    return bits;
}

Bits Asn1Parser::readBitStringValue()
{
    uint8_t unused = 0;
    const Bytes octets = context->readBitStringValue(&unused, TAG_BIT_STRING);
    return toBits(octets, unused, false);
}

Bits Asn1Parser::readSecureBitStringValue()
{
    uint8_t unused = 0;
    const Bytes octets = context->readSecureBitStringValue(&unused, TAG_BIT_STRING);
    return toBits(octets, unused, true);
}

Bytes Asn1Parser::readOctetStringValue()
{
    return context->readStringValue(TAG_OCTET_STRING);
}

Bytes Asn1Parser::readSecureOctetStringValue()
{
    return context->readSecureStringValue(TAG_OCTET_STRING);
}

void Asn1Parser::readNullValue()
{
    // NULL has no content, so only length 0 passes and nothing is read.
    context->dropCachedTagAndLen();
    if (context->getLength() != 0)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 NULL value.");
}

Bytes Asn1Parser::readObjectIdentifierValue()
{
    Bytes content = readPrimitiveValue(false, "OBJECT IDENTIFIER");
    // The raw content is returned. Building the dotted text serves only as a check, since the
    // builder gives an empty string for malformed content.
    if (Asn1Util::buildOidStringCalmly(content).isEmpty())
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 OBJECT IDENTIFIER.");
    return content;
}

String Asn1Parser::readStringValue(uint32_t universalTag32)
{
    return String(context->readStringValue(universalTag32));
}

String Asn1Parser::readUtf8StringValue()
{
    return readStringValue(TAG_UTF8_STRING);
}

String Asn1Parser::readPrintableStringValue()
{
    return readStringValue(TAG_PRINTABLE_STRING);
}

String Asn1Parser::readTeletexStringValue()
{
    return readStringValue(TAG_TELETEX_STRING);
}

String Asn1Parser::readIa5StringValue()
{
    return readStringValue(TAG_IA5_STRING);
}

String Asn1Parser::readUniversalStringValue()
{
    return readStringValue(TAG_UNIVERSAL_STRING);
}

String Asn1Parser::readBmpStringValue()
{
    return readStringValue(TAG_BMP_STRING);
}

Time Asn1Parser::readTimeValue(bool utc)
{
    // readValue already strips the end-of-contents octets from an indefinite-length value.
    const Bytes value = readValue();
    const cstring text(value);
    const char* const end = text.data + text.length;
    TimeElems elems;
    const char* used = utc ? TimeFormat::decodeUtcTime(text, UTC_PIVOT, elems)
                           : TimeFormat::decodeGeneralizedTime(text, elems);
    // The decoder must use every character: used short of end means trailing text. The fields must
    // also form a valid time. For UtcTime, UTC_PIVOT makes year 49 become 2049 and year 50 become
    // 1950.
    if (used != end || !elems.isValid())
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT,
                     utc ? "Invalid ASN.1 UtcTime value field: %a" : "Invalid ASN.1 GeneralizedTime value field: %a",
                     &text);
    return Time(elems);
}

Time Asn1Parser::readUtcTimeValue()
{
    return readTimeValue(true);
}

Time Asn1Parser::readGeneralizedTimeValue()
{
    return readTimeValue(false);
}

Bytes Asn1Parser::readValue()
{
    context->dropCachedTagAndLen();
    // For an indefinite length, the value read ends with the two end-of-contents octets, which are
    // cut off below.
    const bool indefinite = context->getLength() == Asn1ParseContext::INDEFINITE;
    Bytes value = context->readValue();
    if (indefinite)
        value.resize(value.length() - 2);
    return value;
}

void Asn1Parser::requireTag(uint32_t tag32)
{
    const uint32_t found = context->readTag32AndLen();
    // Raises MALFORMED_TEXT with both tags in hex, so the message shows what was found and what
    // was required.
    if (found != tag32)
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid ASN.1 tag field.Read tag32 = %08x, required tag32 = %08x.",
                     found, tag32);
}

void Asn1Parser::requireStringTag(uint32_t tag32)
{
    // BER may split a string into segments under the constructed form of
    // its tag; the value readers join them.
    const uint32_t found = context->readTag32AndLen();
    // E.g. for an OCTET STRING tag32 of 0x04000000, the segmented form 0x24000000 is accepted as
    // well.
    if (found != tag32 && found != (tag32 | CONSTRUCTED_BIT))
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid ASN.1 tag field.Read tag32 = %08x, required tag32 = %08x.",
                     found, tag32);
}

bool Asn1Parser::readBoolean(uint32_t tag32)
{
    // Each readX(tag32) pairs a header check with the matching value reader. tag32 may be an
    // IMPLICIT context tag in place of the universal one.
    requireTag(tag32);
    return readBooleanValue();
}

BigInt Asn1Parser::readInteger(uint32_t tag32)
{
    requireTag(tag32);
    return readIntegerValue();
}

uint32_t Asn1Parser::readIntegerToUint(uint32_t tag32)
{
    requireTag(tag32);
    return readIntegerValueToUint();
}

BigInt Asn1Parser::readSecureInteger(uint32_t tag32)
{
    requireTag(tag32);
    return readSecureIntegerValue();
}

Bits Asn1Parser::readBitString(uint32_t tag32)
{
    // String types go through requireStringTag, so their constructed, segmented forms pass the
    // header check.
    requireStringTag(tag32);
    return readBitStringValue();
}

Bytes Asn1Parser::readBitStringToBytes(uint32_t tag32)
{
    requireStringTag(tag32);
    return readBitStringValueToBytes();
}

Bytes Asn1Parser::readOctetString(uint32_t tag32)
{
    requireStringTag(tag32);
    return readOctetStringValue();
}

Bytes Asn1Parser::readSecureOctetString(uint32_t tag32)
{
    requireStringTag(tag32);
    return readSecureOctetStringValue();
}

Bytes Asn1Parser::readObjectIdentifier(uint32_t tag32)
{
    requireTag(tag32);
    return readObjectIdentifierValue();
}

uint32_t Asn1Parser::readExplicitIntegerToUint(uint32_t outerTag32, uint32_t innerTag32)
{
    // Consumes the outer header, then reads the INTEGER inside it.
    readSpecificTagAndLen(outerTag32);
    return readExplicitIntegerToUint(innerTag32);
}

uint32_t Asn1Parser::readExplicitIntegerToUint(uint32_t innerTag32)
{
    // The wrapper's header must already have been read, as the two-argument overload does. The
    // INTEGER inside is read with its own tag check before leaving.
    const uint32_t level = context->enter();
    const uint32_t value = readIntegerToUint(innerTag32);
    leave(level);
    return value;
}

} // namespace orrin
