#ifndef ORRIN_X501_ATTRIBUTE_ARCHIVER_IMPL_HELPER1_H
#define ORRIN_X501_ATTRIBUTE_ARCHIVER_IMPL_HELPER1_H

#include "orrin_bytes.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"
#include "orrin_x501_attribute.h"
#include "orrin_x501_attribute_archiver.h"

namespace orrin {

// The attribute conversions of a typed attribute view whose single value is
// an ASN.1 structure T (an Asn1Archiver): the view is at once its attribute
// archiver and its value. A view derives from this template and adds
// getName and getType; its constructor from an attribute calls
// parseAttribute in its own body, where those two already resolve to it.
template <class T>
class X501AttributeArchiverImplHelper1 : public X501AttributeArchiver, public T {
public:
    // A view of another attribute type raises ErrorCode::INVALID_ARGUMENT
    // "This X.501 attribute type is not '%s'." with getName(), decoding
    // nothing; no value or several values raise as
    // X501Attribute::getSingleValue; then the value decodes from the single
    // value's octets, all of them (T's errors, "Incomplete ASN.1" for octets
    // left over). The value changes only when all of this succeeds.
    void parseAttribute(const X501Attribute& attribute) override
    {
        if (attribute.getType() != getType())
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "This X.501 attribute type is not '%s'.", getName());
        T value;
        value.fromBer(static_cast<cbytes>(attribute.getSingleValue()));
        static_cast<T&>(*this) = value;
    }

    X501Attribute toAttribute() const override
    {
        X501Attribute attribute;
        attribute.setType(Bytes(getType()));
        attribute.add(T::toDer());
        return attribute;
    }
};

} // namespace orrin

#endif
