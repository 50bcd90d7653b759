/*
 * Models an attribute as an OID type plus a list of raw value elements, each stored as a complete
 * TLV. It decodes SEQUENCE { OID, SET OF values }. Its two encoders share encodeWith: toDer builds
 * the set through DerSetOf, while toBer appends the values in their stored order.
 */
#include "orrin_x501_attribute.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_der_set_of.h"

namespace orrin {

X501Attribute::X501Attribute() = default;

X501Attribute::X501Attribute(const X501Attribute& other) = default;

X501Attribute& X501Attribute::operator=(const X501Attribute& other) = default;

X501Attribute::X501Attribute(Asn1Parser& parser)
{
    fromBer(parser);
}

X501Attribute::~X501Attribute() = default;

const Bytes& X501Attribute::getSingleValue() const
{
    // An empty list raises NOT_FOUND and two or more values raise INVALID_ARGUMENT, so a value is
    // returned only when exactly one is held.
    if (empty())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "No attribute value found.");
    if (size() > 1)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Attribute value is not single value.");
    return front();
}

void X501Attribute::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 attribute value.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        type = parser.readObjectIdentifier(TAG_OID);
        // Clearing after the OID is read drops any values left from an earlier decode into this
        // object.
        clear();
        parser.enter(TAG_SET);
        while (!parser.eoc())
            add(parser.readTlv());
        parser.leave();
        parser.leave(level);
    });
}

Bytes X501Attribute::toDer() const
{
    DerSetOf values;
    for (const Bytes& value : getPayload())
        values.add(value);
    return encodeWith(values.toDer(TAG_SET));
}

Bytes X501Attribute::toBer() const
{
    DerEncoder values;
    for (const Bytes& value : getPayload())
        values.append(value);
    return encodeWith(values.wrapSet().getBytes());
}

Bytes X501Attribute::encodeWith(const Bytes& valueSet) const
{
    DerEncoder encoder;
    encoder.addObjectIdentifier(type, TAG_OID);
    encoder.append(valueSet);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
