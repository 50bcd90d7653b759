#ifndef ORRIN_X501_RDN_H
#define ORRIN_X501_RDN_H

#include "orrin_asn1_archiver.h"
#include "orrin_list.h"
#include "orrin_x501_ava.h"

namespace orrin {

// A RelativeDistinguishedName: SET OF AttributeTypeAndValue. The list holds
// the AVAs in the order read or added; nothing is sorted on reading and
// duplicates are kept. Copies share the list until one of them changes it.
class X501Rdn : public Asn1Archiver, public List<X501Ava> {
public:
    using Asn1Archiver::fromBer;

    X501Rdn();
    X501Rdn(const X501Rdn& other);
    X501Rdn& operator=(const X501Rdn& other);
    // Decodes the RDN at the parser's position (see fromBer).
    explicit X501Rdn(Asn1Parser& parser);
    ~X501Rdn() override;

    // The matching order, -1, 0 or 1: the RDN with more AVAs is the
    // greater; otherwise the AVAs of each, sorted by X501Ava::compare
    // (duplicates kept), are compared pairwise, the first difference
    // deciding. So the order of the AVAs does not matter, and 0 comes
    // exactly when equals is true.
    int compare(const X501Rdn& other) const;
    // Equal counts and every AVA paired with a distinct AVA of the other
    // that X501Ava::equals it, in any order.
    bool equals(const X501Rdn& other) const;
    // Counts first, then the AVAs pairwise in list order with
    // X501Ava::compareExactly.
    int compareExactly(const X501Rdn& other) const noexcept;
    bool equalsExactly(const X501Rdn& other) const noexcept { return compareExactly(other) == 0; }

    // Replaces the list. Any format error raises ErrorCode::MALFORMED_DATA
    // "Invalid X.501 Relative Distinguished Name."; the list then holds the
    // AVAs read before the failure.
    void fromBer(Asn1Parser& parser) override;
    // The AVAs' DER in DER order (sorted, identical encodings once); no AVA
    // gives 31 00.
    Bytes toDer() const override;
    // Every AVA's DER in list order inside a SET.
    Bytes toBer() const override;
};

} // namespace orrin

#endif
