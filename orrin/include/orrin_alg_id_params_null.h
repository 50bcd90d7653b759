#ifndef ORRIN_ALG_ID_PARAMS_NULL_H
#define ORRIN_ALG_ID_PARAMS_NULL_H

#include "orrin_asn1_archiver.h"

namespace orrin {

// The parameters of an algorithm that takes none: a NULL, or nothing at
// all. Decoding checks them; encoding always gives NULL (05 00). Each
// subclass only names its algorithm for the error message.
class AlgIdParamsNull : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    AlgIdParamsNull() = default;
    // Decodes the parameter DER; empty parameters are absent and accepted.
    explicit AlgIdParamsNull(const cbytes& der);
    ~AlgIdParamsNull() override;

    // Accepts the end of the element (absent parameters) or one NULL of
    // length 0. Another header, a NULL with contents or any ASN.1 error
    // raises ErrorCode::MALFORMED_DATA "Invalid %s AlgorithmIdParameter"
    // with getName; other exceptions pass unchanged. Octets after the NULL
    // in a whole block raise "Incomplete ASN.1".
    void fromBer(Asn1Parser& parser) override;
    // 05 00.
    Bytes toDer() const override;
    // The algorithm's name in error messages.
    virtual const char* getName() const;

protected:
    // The subclasses' constructors: decodes only non-empty parameters, with
    // the most derived getName already in force.
    void decodePresent(const cbytes& der);
};

} // namespace orrin

#endif
