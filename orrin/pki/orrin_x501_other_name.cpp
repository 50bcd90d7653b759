/*
 * Reads and writes an OtherName: a SEQUENCE of a type OID followed by a value inside a TAG_VALUE
 * wrapper. The value is kept as the bytes readExplicitTlv returns, and toDer wraps them in
 * TAG_VALUE again, so a decoded name re-encodes with the same value.
 */
#include "orrin_x501_other_name.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_VALUE = 0xA0000000;

} // namespace

X501OtherName::X501OtherName(const X501OtherName& other) = default;

X501OtherName& X501OtherName::operator=(const X501OtherName& other) = default;

X501OtherName::X501OtherName(Asn1Parser& parser)
{
    fromBer(parser);
}

X501OtherName::~X501OtherName() = default;

void X501OtherName::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 Other Name.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        typeId = parser.readObjectIdentifier(TAG_OID);
        value = parser.readExplicitTlv(TAG_VALUE);
        parser.leave(level);
    });
}

Bytes X501OtherName::toDer() const
{
    DerEncoder inner;
    // The stored value is copied unchanged into the wrapper; it is not re-encoded.
    inner.append(value);
    DerEncoder encoder;
    encoder.addObjectIdentifier(typeId, TAG_OID);
    encoder.append(inner.wrap(TAG_VALUE).getBytes());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
