/*
 * Represents one attribute value assertion: an OID type, the value's tag octets and its content
 * octets. It is decoded from and encoded as SEQUENCE { OID, tagged value }. compare treats the
 * listed string types as one type, while compareExactly also orders by the literal tag.
 */
#include "orrin_x501_ava.h"

#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

// Bit n set for the string tags n whose values match across types:
// UTF8String 12, NumericString 18, PrintableString 19, TeletexString 20 and
// IA5String 22.
constexpr uint32_t MATCHING_STRING_TAGS = 0x5C1000;
// This upper bound is checked before the shift in isMatchingStringTag, which keeps the shift
// amount below 32.
constexpr uint8_t HIGHEST_MATCHING_STRING_TAG = TAG_IA5_STRING;

} // namespace

X501Ava::X501Ava(const X501Ava& other) = default;

X501Ava& X501Ava::operator=(const X501Ava& other) = default;

X501Ava::X501Ava(Asn1Parser& parser)
{
    fromBer(parser);
}

X501Ava::~X501Ava() = default;

bool X501Ava::isMatchingStringTag(const Bytes& tag) noexcept
{
    // Only one-octet tags qualify. For example, tag 19 passes because bit 19 is set, and tag 30 is
    // refused by the bound.
    if (tag.length() != 1 || tag.data()[0] > HIGHEST_MATCHING_STRING_TAG)
        return false;
    return ((MATCHING_STRING_TAGS >> tag.data()[0]) & 1) != 0;
}

Bytes X501Ava::matchingTag(const Bytes& tag)
{
    return isMatchingStringTag(tag) ? Asn1Util::encodeTag32(TAG_UTF8_STRING) : tag;
}

int X501Ava::compare(const X501Ava& other) const
{
    int order = type.compare(other.type);
    // All matching string tags map to the UTF8String tag, so a PrintableString and a UTF8String
    // with equal octets compare as 0. Values are compared as raw bytes, with no case folding.
    if (order == 0)
        order = matchingTag(valueTag).compare(matchingTag(other.valueTag));
    if (order == 0)
        order = value.compare(other.value);
    return order;
}

int X501Ava::compareExactly(const X501Ava& other) const noexcept
{
    int order = type.compare(other.type);
    if (order == 0)
        order = valueTag.compare(other.valueTag);
    if (order == 0)
        order = value.compare(other.value);
    return order;
}

void X501Ava::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 Attribute Value Assertion.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        type = parser.readObjectIdentifier(TAG_OID);
        valueTag = parser.readTagAndLen();
        value = parser.readValue();
        parser.leave(level);
    });
}

Bytes X501Ava::toDer() const
{
    DerEncoder encoder;
    encoder.addObjectIdentifier(type, TAG_OID);
    encoder.addTlv(cbytes(valueTag), cbytes(value));
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
