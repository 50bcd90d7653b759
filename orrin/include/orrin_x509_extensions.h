#ifndef ORRIN_X509_EXTENSIONS_H
#define ORRIN_X509_EXTENSIONS_H

#include "orrin_asn1_archiver.h"
#include "orrin_cbytes.h"
#include "orrin_list.h"
#include "orrin_x509_extension.h"

namespace orrin {

// The Extensions of a certificate: SEQUENCE OF Extension in wire order;
// several extensions of one type stay as they are. Copies share the list
// until one of them changes it.
class X509Extensions : public Asn1Archiver, public List<X509Extension> {
public:
    using Asn1Archiver::fromBer;

    X509Extensions();
    X509Extensions(const X509Extensions& other);
    X509Extensions& operator=(const X509Extensions& other);
    ~X509Extensions() override;

    // Copies of every extension whose type OID is exactly these octets
    // (same length and bytes), in list order; empty when none is.
    virtual X509Extensions select(const cbytes& extnId) const;

    // Replaces the list. Any format error raises ErrorCode::MALFORMED_DATA
    // "Invalid X.509 extensions.".
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE of each extension's DER in list order; empty gives 30 00.
    Bytes toDer() const override;
};

} // namespace orrin

#endif
