/*
 * Low-level helpers for BER/DER tag and length fields and OBJECT IDENTIFIER content. A tag32 holds
 * the class and constructed bits of the first tag octet in its top three bits and the tag number
 * in the low bits; decodeTag32 and encodeTag32 convert between that form and the encoded field.
 * encodeLength writes definite lengths, equalsTag compares encoded tags, and buildOidStringCalmly
 * turns OID content into dotted text one subidentifier at a time through appendSubidentifier. The
 * Calmly methods report bad input as 0 or an empty string, while scanTag, decodeTag32 and
 * buildOidString raise.
 */
#include "orrin_asn1_util.h"

#include "orrin_big_int_core.h"
#include "orrin_error_codes.h"
#include "orrin_string_util.h"
#include "orrin_system.h"

#include <algorithm>

namespace orrin {

namespace {

// The tag-number bits of the first octet. When all five are set, the number is carried in the
// octets that follow.
constexpr uint8_t HIGH_NUMBER = 0x1F;
// Continuation bit, set on every base-128 group but the last.
constexpr uint8_t MORE = 0x80;
// A subidentifier of up to nine base-128 groups fits in 63 bits.
constexpr uint32_t MAX_SHORT_GROUPS = 9;
// Above this a further group would push the number past 29 bits.
constexpr uint32_t MAX_NUMBER_BEFORE_GROUP = 0x3FFFFF;

} // namespace

uint32_t Asn1Util::scanTag(const cbytes& tlv)
{
    if (tlv.length == 0)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "ASN.1 tag field length = 0.");
    // scanTagCalmly returns 0 for a field cut short, which becomes an error here.
    const uint32_t n = scanTagCalmly(tlv);
    if (n == 0)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "ASN.1 tag field too short.");
    return n;
}

uint32_t Asn1Util::scanTagCalmly(const cbytes& data) noexcept
{
    if (data.length == 0 || data.data == nullptr)
        return 0;
    // A low tag number needs only the first octet, e.g. 0x30 gives 1.
    if ((data.data[0] & HIGH_NUMBER) != HIGH_NUMBER)
        return 1;
    // The field ends at the first octet without the continuation bit, e.g. 1F 81 05 gives 3. If no
    // such octet is found, the field is cut short and 0 is returned.
    for (uint32_t i = 1; i < data.length; ++i) {
        if ((data.data[i] & MORE) == 0)
            return i + 1;
    }
    return 0;
}

uint32_t Asn1Util::encodeTag32(uint8_t* out, uint32_t tag32) noexcept
{
    const uint32_t number = tag32 & NUMBER_MASK;
    const uint8_t leading = static_cast<uint8_t>((tag32 >> 24) & 0xE0);
    // Numbers up to 30 fit in the first octet. From 31 on, the high-number form is used.
    if (number < HIGH_NUMBER) {
        out[0] = static_cast<uint8_t>(leading | number);
        return 1;
    }
    out[0] = leading | HIGH_NUMBER;
    uint32_t count = 1;
    // top is the highest set bit of number. shift starts at the highest multiple of 7 not above
    // it, so groups go out most significant first. For example, 200 has top 7 and is written as 1F
    // 81 48.
    const int top = 31 - __builtin_clz(number);
    for (int shift = top / 7 * 7; shift > 0; shift -= 7)
        out[count++] = static_cast<uint8_t>(((number >> shift) & 0x7F) | MORE);
    out[count++] = static_cast<uint8_t>(number & 0x7F);
    return count;
}

Bytes Asn1Util::encodeTag32(uint32_t tag32)
{
    uint8_t field[MAX_TAG_OCTETS];
    return Bytes(field, encodeTag32(field, tag32));
}

uint32_t Asn1Util::encodeLength(uint8_t* out, uint32_t length) noexcept
{
    // Short form below 0x80. Otherwise 0x80 plus the count of big-endian length octets follows,
    // e.g. 300 gives 82 01 2C. out needs room for up to five octets.
    if (length < 0x80) {
        out[0] = static_cast<uint8_t>(length);
        return 1;
    }
    const uint32_t octets = length > 0xFFFFFF ? 4 : length > 0xFFFF ? 3 : length > 0xFF ? 2 : 1;
    out[0] = static_cast<uint8_t>(0x80 | octets);
    for (uint32_t i = 0; i < octets; ++i)
        out[1 + i] = static_cast<uint8_t>(length >> (8 * (octets - 1 - i)));
    return octets + 1;
}

uint32_t Asn1Util::decodeTag32(const cbytes& tagField)
{
    if (tagField.length == 0 || tagField.data == nullptr)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "ASN.1 tag field length is 0.");
    const uint8_t first = tagField.data[0];
    const uint32_t leading = (uint32_t(first) << 24) & 0xE0000000;
    if ((first & HIGH_NUMBER) != HIGH_NUMBER) {
        // A low-number tag must be exactly one octet.
        if (tagField.length != 1)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 tag field.");
        return leading | (first & HIGH_NUMBER);
    }
    uint32_t number = 0;
    for (uint32_t i = 1; i < tagField.length; ++i) {
        const uint8_t octet = tagField.data[i];
        number = (number << 7) | (octet & 0x7F);
        // Only checked on octets that announce another group. A fifth group is allowed only while
        // the first four hold at most 22 bits, so the number never passes 29 bits and stays clear
        // of the three leading bits.
        if ((octet & MORE) != 0 && number > MAX_NUMBER_BEFORE_GROUP)
            ORRIN_RAISE(ErrorCode::ASN1_TAG_TOO_LONG, "ASN.1 tag field too long.");
        if ((octet & MORE) == 0) {
            // Octets after the final group make the field invalid.
            if (i + 1 != tagField.length)
                ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 tag field.");
            return leading | number;
        }
    }
    // Reached when every octet after the first has the continuation bit set, or when the first
    // octet stands alone.
    ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "ASN.1 tag field too short.");
}

bool Asn1Util::isConstructed(const cbytes& tagField) noexcept
{
    return tagField.length != 0 && tagField.data != nullptr && (tagField.data[0] & 0x20) != 0;
}

bool Asn1Util::equalsTag(const cbytes& a, const cbytes& b) noexcept
{
    if (a.length == 0 || b.length == 0)
        return a.length == b.length;
    // The mask 0xDF ignores the constructed bit, so 04 and 24 compare equal. A high-number field
    // must then match octet for octet.
    const uint8_t mask = 0xC0 | HIGH_NUMBER;
    if ((a.data[0] & mask) != (b.data[0] & mask))
        return false;
    if ((a.data[0] & HIGH_NUMBER) != HIGH_NUMBER)
        return true;
    return a.length == b.length && std::equal(a.data + 1, a.data + a.length, b.data + 1);
}

String Asn1Util::buildOidStringCalmly(const cbytes& content)
{
    // Refuses content that is empty or too long, and content whose last octet still has the
    // continuation bit, which would leave a subidentifier unfinished.
    if (content.length == 0 || content.data == nullptr || content.length > MAX_OID_LENGTH
        || (content.data[content.length - 1] & MORE) != 0)
        return String();
    String text;
    const uint8_t* const end = content.data + content.length;
    const uint8_t* begin = content.data;
    // Each octet without the continuation bit closes a subidentifier. Only the one at the start
    // stands for two arcs, e.g. 2A 86 48 yields "1.2" and then ".840".
    for (const uint8_t* p = begin; p < end; ++p) {
        if ((*p & MORE) == 0) {
            appendSubidentifier(text, begin, p + 1, begin == content.data);
            begin = p + 1;
        }
    }
    return text;
}

String Asn1Util::buildOidString(const cbytes& content)
{
    String text = buildOidStringCalmly(content);
    if (text.isEmpty())
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 binary oid.");
    return text;
}

// One subidentifier [begin, end) as text; the first one stands for the first
// two arcs (X * 40 + Y, X at most 2).
void Asn1Util::appendSubidentifier(String& out, const uint8_t* begin, const uint8_t* end, bool first)
{
    // Up to nine groups fit in a uint64_t. Longer subidentifiers are built in a BigIntCore.
    if (end - begin <= MAX_SHORT_GROUPS) {
        uint64_t value = 0;
        for (const uint8_t* p = begin; p < end; ++p)
            value = (value << 7) | (*p & 0x7F);
        if (first) {
            // E.g. 42 gives arc 1 and 42 - 40 = 2, so "1.2"; 100 gives "2.20".
            const uint64_t arc = value < 40 ? 0 : value < 80 ? 1 : 2;
            StringUtil::uitoa(out, arc);
            out.append('.');
            value -= arc * 40;
        } else {
            out.append('.');
        }
        StringUtil::uitoa(out, value);
        return;
    }
    BigIntCore value;
    for (const uint8_t* p = begin; p < end; ++p)
        value.shiftLeft(7).addMagnitude(*p & 0x7F);
    if (first) {
        // Nine groups or more are far above 80: the first arc is 2.
        out.append("2.");
        value.subtract(80);
    } else {
        out.append('.');
    }
    out.append(value.toString(10, false));
}

} // namespace orrin
