#ifndef ORRIN_ALG_ID_PARAMS_DSS_H
#define ORRIN_ALG_ID_PARAMS_DSS_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// DSA domain parameters, the AlgorithmIdentifier parameters of a DSA key:
// Dss-Parms ::= SEQUENCE { p INTEGER, q INTEGER, g INTEGER }. No arithmetic
// property is checked here; that is the DSA code's business. A default
// object holds zeros.
class AlgIdParamsDss : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    AlgIdParamsDss() = default;
    AlgIdParamsDss(const AlgIdParamsDss& other) = default;
    AlgIdParamsDss& operator=(const AlgIdParamsDss& other) = default;
    ~AlgIdParamsDss() override;

    const BigInt& getP() const noexcept { return p; }
    const BigInt& getQ() const noexcept { return q; }
    const BigInt& getG() const noexcept { return g; }
    void setP(const BigInt& value) { p = value; }
    void setQ(const BigInt& value) { q = value; }
    void setG(const BigInt& value) { g = value; }

    // Any format error, a foreign tag or an element more or less raises
    // ErrorCode::MALFORMED_DATA "Invalid DSS-params.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    BigInt p;
    BigInt q;
    BigInt g;
};

} // namespace orrin

#endif
