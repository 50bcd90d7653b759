#ifndef ORRIN_X501_DN_H
#define ORRIN_X501_DN_H

#include "orrin_asn1_archiver.h"
#include "orrin_list.h"
#include "orrin_string.h"
#include "orrin_x501_rdn.h"

namespace orrin {

// An X.501 Name in its only form, an RDNSequence. The list holds the RDNs in
// wire order, the most significant first. An empty name (no RDNs) is valid
// and is what a new object holds. Copies share the list until one of them
// changes it.
class X501Dn : public Asn1Archiver, public List<X501Rdn> {
public:
    using Asn1Archiver::fromBer;

    X501Dn();
    X501Dn(const X501Dn& other);
    X501Dn& operator=(const X501Dn& other);
    // Decodes the name at the parser's position (see fromBer).
    explicit X501Dn(Asn1Parser& parser);
    ~X501Dn() override;

    // Replaces the list. Any format error raises ErrorCode::MALFORMED_DATA
    // "Invalid X.501 Distinguished Name."; the list then holds the RDNs read
    // before the failure.
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE of each RDN's DER (each sorted inside) in list order; an
    // empty name gives 30 00.
    Bytes toDer() const override;

    // The name with more RDNs is the greater; otherwise the RDNs are
    // compared pairwise in list order, the first difference deciding (-1, 0
    // or 1). The order of the RDNs always matters.
    // As encoded: X501Rdn::compareExactly.
    virtual int compareExactly(const X501Dn& other) const;
    // As names match: X501Rdn::compare.
    virtual int compare(const X501Dn& other) const;
    // Equal counts and every pair X501Rdn::equals.
    virtual bool equals(const X501Dn& other) const;
    // Equal counts and every pair X501Rdn::equalsExactly.
    virtual bool equalsExactly(const X501Dn& other) const;

    // One line of text in the manner of RFC 4514 (the RDNs from the last to
    // the first, values escaped, bytes above 0x7F as hex escapes), as
    // X501DnNotation's standard settings write it.
    String toString() const;

private:
    // The first non-zero result of rdnOrder over the RDN pairs, after the
    // counts.
    template <class RdnOrder>
    int compareWith(const X501Dn& other, RdnOrder rdnOrder) const;
};

} // namespace orrin

#endif
