/*
 * Holds a collection of X501Attribute and decodes and encodes it as a SET of attributes. Lookups
 * compare each attribute's type octets with the given OID. toDer goes through DerSetOf and each
 * attribute's DER form, while toBer keeps the stored order and uses each attribute's BER form.
 */
#include "orrin_x501_attributes.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_der_set_of.h"

namespace orrin {

X501Attributes::X501Attributes() = default;

X501Attributes::~X501Attributes() = default;

bool X501Attributes::contains(const cbytes& type) const
{
    for (const X501Attribute& attribute : getPayload())
        if (attribute.getType() == type)
            return true;
    return false;
}

X501Attributes X501Attributes::select(const cbytes& type) const
{
    X501Attributes selected;
    // Matching attributes are copied in stored order; when nothing matches, the result is an empty
    // collection.
    for (const X501Attribute& attribute : getPayload())
        if (attribute.getType() == type)
            selected.add(attribute);
    return selected;
}

void X501Attributes::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 attributes.", [&] {
        // Earlier contents are dropped before the SET is entered.
        clear();
        const uint32_t level = parser.enter(TAG_SET);
        while (!parser.eoc())
            add(X501Attribute(parser));
        parser.leave(level);
    });
}

Bytes X501Attributes::toDer() const
{
    DerSetOf attributes;
    for (const X501Attribute& attribute : getPayload())
        attributes.add(attribute.toDer());
    return attributes.toDer(TAG_SET);
}

Bytes X501Attributes::toBer() const
{
    DerEncoder encoder;
    for (const X501Attribute& attribute : getPayload())
        encoder.append(attribute.toBer());
    return encoder.wrapSet().getBytes();
}

} // namespace orrin
