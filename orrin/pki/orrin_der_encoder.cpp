/*
 * Builds DER output in one growing buffer, out, to which each add call appends a complete
 * tag-length-value. wrap prepends a header over everything written so far, so a nested structure
 * is built by adding its children first and wrapping after. Values of known size go through
 * beginTlv, which reserves room for the largest header plus the value, writes the header and
 * returns the value's start; the caller fills it and commits the bytes it really wrote with
 * out.fix. checkRoom keeps the total at or below the largest uint32_t and raises TOO_MANY
 * otherwise. setSecure passes a flag to the buffer for encoders that hold key material.
 */
#include "orrin_der_encoder.h"

#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"
#include "orrin_string.h"
#include "orrin_system.h"
#include "orrin_time_elems.h"
#include "orrin_time_format.h"

#include <cstring>

namespace orrin {

namespace {

// Room reserved for any header, since its real size is known only once tag and length are encoded.
constexpr uint32_t MAX_HEADER = Asn1Util::MAX_TAG_OCTETS + Asn1Util::MAX_LENGTH_OCTETS;
constexpr uint64_t MAX_OUTPUT = 0xFFFFFFFF;
// The minimal two's-complement octets of an unsigned value: written into
// octets[0..5), the first significant one returned.
uint32_t integerOctets(uint32_t value, uint8_t* octets) noexcept
{
    // A leading zero lets a value with its top bit set still read as positive; it is kept only
    // when that bit needs it.
    octets[0] = 0;
    for (uint32_t i = 1; i < 5; ++i)
        octets[i] = static_cast<uint8_t>(value >> (8 * (4 - i)));
    uint32_t first = 0;
    // Drops a zero octet only if the next one keeps the sign bit clear. Example: 0x80 gives 00 80
    // (first 3), 0 gives the single octet 00 (first 4), and 0xFFFFFFFF keeps all five.
    while (first < 4 && octets[first] == 0 && (octets[first + 1] & 0x80) == 0)
        ++first;
    return first;
}

// The years a two-digit UTCTime year reads back as.
constexpr int32_t FIRST_UTC_YEAR = 1950;
constexpr int32_t LAST_UTC_YEAR = 2049;

} // namespace

void DerEncoder::checkRoom(uint64_t extra) const
{
    // Summed in 64 bits so that a huge extra cannot wrap around and pass.
    if (uint64_t(out.length()) + extra > MAX_OUTPUT)
        ORRIN_RAISE(ErrorCode::TOO_MANY, "ASN.1 value too long to encode.");
}

uint32_t DerEncoder::formHeader(uint8_t* header, uint32_t tag32, uint32_t length) noexcept
{
    const uint32_t tagLength = Asn1Util::encodeTag32(header, tag32);
    return tagLength + Asn1Util::encodeLength(header + tagLength, length);
}

uint8_t* DerEncoder::beginTlv(uint32_t tag32, uint32_t length, uint32_t* headerLength)
{
    // Checked before the 32-bit sum length + MAX_HEADER below is formed, so that sum cannot wrap.
    checkRoom(uint64_t(length) + MAX_HEADER);
    const bytes room = out.prepareAppend(length + MAX_HEADER);
    *headerLength = formHeader(room.data, tag32, length);
    return room.data + *headerLength;
}

DerEncoder& DerEncoder::append(const cbytes& encoded)
{
    // A null pointer is accepted only with a zero length, as for an empty value.
    if (encoded.data == nullptr && encoded.length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    checkRoom(encoded.length);
    out.append(encoded);
    return *this;
}

DerEncoder& DerEncoder::append(const Bytes& encoded)
{
    checkRoom(encoded.length());
    out.append(encoded);
    return *this;
}

DerEncoder& DerEncoder::addTlv(uint32_t tag32, const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t headerLength;
    uint8_t* value = beginTlv(tag32, length, &headerLength);
    if (length != 0)
        std::memcpy(value, data, length);
    out.fix(headerLength + length);
    return *this;
}

DerEncoder& DerEncoder::addTlv(uint32_t tag32, const char* data, uint32_t length)
{
    return addTlv(tag32, reinterpret_cast<const uint8_t*>(data), length);
}

DerEncoder& DerEncoder::addTlv(uint32_t tag32, const cbytes& value)
{
    return addTlv(tag32, value.data, value.length);
}

DerEncoder& DerEncoder::addTlv(uint32_t tag32, const cstring& text)
{
    return addTlv(tag32, text.data, text.length);
}

DerEncoder& DerEncoder::addTlv(uint32_t tag32, const Bytes& value)
{
    return addTlv(tag32, value.data(), value.length());
}

DerEncoder& DerEncoder::addTlv(const cbytes& identifier, const cbytes& value)
{
    if ((identifier.data == nullptr && identifier.length != 0) || (value.data == nullptr && value.length != 0))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The identifier is copied as given, so only the length octets need a worst-case reserve.
    checkRoom(uint64_t(identifier.length) + Asn1Util::MAX_LENGTH_OCTETS + value.length);
    bytes room = out.prepareAppend(identifier.length + Asn1Util::MAX_LENGTH_OCTETS + value.length);
    if (identifier.length != 0)
        std::memcpy(room.data, identifier.data, identifier.length);
    uint32_t written = identifier.length;
    written += Asn1Util::encodeLength(room.data + written, value.length);
    if (value.length != 0)
        std::memcpy(room.data + written, value.data, value.length);
    out.fix(written + value.length);
    return *this;
}

DerEncoder& DerEncoder::addExplicitTlv(uint32_t outerTag32, uint32_t innerTag32, const uint8_t* data,
                                       uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint8_t inner[MAX_HEADER];
    // The inner header is built first because its size is part of the outer length.
    const uint32_t innerLength = formHeader(inner, innerTag32, length);
    // Checked in 64 bits before innerLength + length is summed in 32 bits for beginTlv.
    checkRoom(uint64_t(length) + innerLength + MAX_HEADER);
    uint32_t headerLength;
    uint8_t* value = beginTlv(outerTag32, innerLength + length, &headerLength);
    std::memcpy(value, inner, innerLength);
    if (length != 0)
        std::memcpy(value + innerLength, data, length);
    out.fix(headerLength + innerLength + length);
    return *this;
}

DerEncoder& DerEncoder::addRetaggedTlv(uint32_t tag32, const cbytes& encoded)
{
    // Only the leading tag is replaced; the length octets and content are copied unchanged, so
    // encoded must hold one complete TLV.
    const uint32_t oldTagLength = Asn1Util::scanTag(encoded);
    const uint32_t rest = encoded.length - oldTagLength;
    checkRoom(uint64_t(rest) + Asn1Util::MAX_TAG_OCTETS);
    bytes room = out.prepareAppend(rest + Asn1Util::MAX_TAG_OCTETS);
    const uint32_t tagLength = Asn1Util::encodeTag32(room.data, tag32);
    std::memcpy(room.data + tagLength, encoded.data + oldTagLength, rest);
    out.fix(tagLength + rest);
    return *this;
}

DerEncoder& DerEncoder::addBoolean(bool value, uint32_t tag32)
{
    // DER allows only 0xFF for true.
    const uint8_t octet = value ? 0xFF : 0x00;
    return addTlv(tag32, &octet, 1);
}

DerEncoder& DerEncoder::addInteger(const BigInt& value, uint32_t tag32)
{
    // Written straight into the output, so a secret value leaves no
    // temporary copy behind.
    uint32_t length = value.getByteLength(true);
    uint32_t headerLength;
    uint8_t* room = beginTlv(tag32, length, &headerLength);
    value.getCore().getBeBytes(room, length);
    out.fix(headerLength + length);
    return *this;
}

DerEncoder& DerEncoder::addInteger(uint32_t value, uint32_t tag32)
{
    uint8_t octets[5];
    // Example: 300 gives octets 00 00 00 01 2C, first 3, so the content is 01 2C.
    const uint32_t first = integerOctets(value, octets);
    return addTlv(tag32, octets + first, 5 - first);
}

DerEncoder& DerEncoder::addExplicitInteger(uint32_t outerTag32, uint32_t value, uint32_t innerTag32)
{
    uint8_t octets[5];
    const uint32_t first = integerOctets(value, octets);
    return addExplicitTlv(outerTag32, innerTag32, octets + first, 5 - first);
}

DerEncoder& DerEncoder::addBitString(const Bits& bits, uint32_t tag32)
{
    const uint32_t octets = bits.getByteLength();
    // Checked in 64 bits because octets + 1 is passed on as a 32-bit length and would wrap at the
    // largest count.
    checkRoom(uint64_t(octets) + 1 + MAX_HEADER);
    uint32_t headerLength;
    uint8_t* room = beginTlv(tag32, octets + 1, &headerLength);
    // The count of unused bits in the last octet: 10 bits give (8 - 2) % 8 = 6, and 16 bits give
    // 0.
    room[0] = static_cast<uint8_t>((8 - bits.getBitLength() % 8) % 8);
    bits.getAsn1Bytes(room + 1);
    out.fix(headerLength + 1 + octets);
    return *this;
}

DerEncoder& DerEncoder::addBitString(const cbytes& octets, uint32_t tag32)
{
    if (octets.data == nullptr && octets.length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    checkRoom(uint64_t(octets.length) + 1 + MAX_HEADER);
    uint32_t headerLength;
    uint8_t* room = beginTlv(tag32, octets.length + 1, &headerLength);
    // No unused bits, since whole octets are given.
    room[0] = 0;
    if (octets.length != 0)
        std::memcpy(room + 1, octets.data, octets.length);
    out.fix(headerLength + 1 + octets.length);
    return *this;
}

DerEncoder& DerEncoder::addOctetString(const cbytes& value, uint32_t tag32)
{
    return addTlv(tag32, value);
}

DerEncoder& DerEncoder::addOctetString(const cstring& value, uint32_t tag32)
{
    return addTlv(tag32, value);
}

DerEncoder& DerEncoder::addOctetString(const Bytes& value, uint32_t tag32)
{
    return addTlv(tag32, value);
}

DerEncoder& DerEncoder::addObjectIdentifier(const cbytes& content, uint32_t tag32)
{
    return addTlv(tag32, content);
}

DerEncoder& DerEncoder::addIa5String(const cstring& text, uint32_t tag32)
{
    return addTlv(tag32, text);
}

DerEncoder& DerEncoder::addNull(uint32_t tag32)
{
    // Zero-length content; the null pointer passes addTlv's check because the length is 0.
    return addTlv(tag32, static_cast<const uint8_t*>(nullptr), 0);
}

DerEncoder& DerEncoder::addUtcTime(const Time& time, uint32_t tag32)
{
    const int32_t year = time.toTimeElems(0).getYear();
    // Years outside this window would read back in the wrong century from their two digits, so
    // they are refused.
    if (year < FIRST_UTC_YEAR || year > LAST_UTC_YEAR)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unsupported year for UTCTime: %d.", year);
    return addTlv(tag32, cstring(time.format("YYMMDDHHmmssZ", 0)));
}

DerEncoder& DerEncoder::addGeneralizedTime(const Time& time, uint32_t tag32)
{
    // Time::encodeGeneralizedTime leaves the fraction out; DER keeps it.
    TimeElems elems = time.toTimeElems(0);
    elems.setFraction(time.getFractionSecond());
    return addTlv(tag32, cstring(TimeFormat::encodeGeneralizedTime(elems)));
}

DerEncoder& DerEncoder::wrap(uint32_t tag32)
{
    uint8_t header[MAX_HEADER];
    // The header covers all of out, so wrap must come after every child of the structure has been
    // added.
    const uint32_t headerLength = formHeader(header, tag32, out.length());
    checkRoom(headerLength);
    out.prepend(header, headerLength);
    return *this;
}

DerEncoder& DerEncoder::wrapSequence()
{
    return wrap(TAG_SEQUENCE);
}

DerEncoder& DerEncoder::wrapSet()
{
    return wrap(TAG_SET);
}

DerEncoder& DerEncoder::setSecure(bool secure)
{
    out.setSecure(secure);
    return *this;
}

} // namespace orrin
