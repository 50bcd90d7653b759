#ifndef ORRIN_X501_ATTRIBUTE_H
#define ORRIN_X501_ATTRIBUTE_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"
#include "orrin_list.h"

namespace orrin {

// An X.501 Attribute: Attribute ::= SEQUENCE { type OBJECT IDENTIFIER,
// values SET OF ANY }. The list holds the values, each the complete
// encoding of one value (identifier, length, contents), in the order read
// or added; values of any type are kept unchecked. Copies share the value
// list until one of them changes it.
class X501Attribute : public Asn1Archiver, public List<Bytes> {
public:
    using Asn1Archiver::fromBer;

    // No type, no values.
    X501Attribute();
    X501Attribute(const X501Attribute& other);
    X501Attribute& operator=(const X501Attribute& other);
    // Decodes the attribute at the parser's position (see fromBer).
    explicit X501Attribute(Asn1Parser& parser);
    ~X501Attribute() override;

    // The content octets of the type OID.
    const Bytes& getType() const noexcept { return type; }
    void setType(const Bytes& value) { type = value; }

    // The only value. No value raises ErrorCode::NOT_FOUND "No attribute
    // value found."; two or more raise ErrorCode::INVALID_ARGUMENT
    // "Attribute value is not single value.".
    const Bytes& getSingleValue() const;

    // Replaces type and values; an empty SET gives no values. Any format
    // error raises ErrorCode::MALFORMED_DATA "Invalid X.501 attribute
    // value.".
    void fromBer(Asn1Parser& parser) override;
    // The values in DER order (sorted, identical ones once).
    Bytes toDer() const override;
    // The values in list order, none dropped: what was read comes out as it
    // was, apart from definite lengths.
    Bytes toBer() const override;

private:
    // The SEQUENCE around the type and an already encoded SET of values.
    Bytes encodeWith(const Bytes& valueSet) const;

    Bytes type;
};

} // namespace orrin

#endif
