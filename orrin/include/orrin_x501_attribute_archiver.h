#ifndef ORRIN_X501_ATTRIBUTE_ARCHIVER_H
#define ORRIN_X501_ATTRIBUTE_ARCHIVER_H

#include "orrin_cbytes.h"
#include "orrin_x501_attribute.h"

namespace orrin {

// A typed view of one kind of X.501 attribute: it fills its value from an
// X501Attribute of its type and turns the value back into one.
// X501AttributeArchiverImplHelper1 implements the conversions for a value
// class; a view adds its name and type.
class X501AttributeArchiver {
public:
    // Display name of the attribute kind, for messages.
    virtual const char* getName() const = 0;
    // Content octets of the attribute type OID.
    virtual cbytes getType() const = 0;
    virtual ~X501AttributeArchiver();
    // Fills the typed value from the attribute; raises when the attribute is
    // of another type, has not exactly one value or the value does not
    // decode.
    virtual void parseAttribute(const X501Attribute& attribute) = 0;
    // An attribute of getType() holding the value as its single value.
    virtual X501Attribute toAttribute() const = 0;
};

} // namespace orrin

#endif
