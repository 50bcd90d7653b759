#ifndef ORRIN_X501_ATTRIBUTES_H
#define ORRIN_X501_ATTRIBUTES_H

#include "orrin_asn1_archiver.h"
#include "orrin_cbytes.h"
#include "orrin_list.h"
#include "orrin_x501_attribute.h"

namespace orrin {

// A SET OF X.501 Attribute, as private keys and certificate requests carry
// them. The list keeps the attributes in the order read or added.
class X501Attributes : public Asn1Archiver, public List<X501Attribute> {
public:
    using Asn1Archiver::fromBer;

    X501Attributes();
    ~X501Attributes() override;

    // Some attribute has exactly this type (same length, same octets).
    bool contains(const cbytes& type) const;
    // Copies of the attributes of this type, in list order.
    X501Attributes select(const cbytes& type) const;

    // Replaces the list. Any format error raises ErrorCode::MALFORMED_DATA
    // "Invalid X.501 attributes.".
    void fromBer(Asn1Parser& parser) override;
    // The attributes' DER in DER order (sorted, identical ones once); an
    // empty list gives 31 00.
    Bytes toDer() const override;
    // The attributes' own BER in list order, none dropped.
    Bytes toBer() const override;
};

} // namespace orrin

#endif
