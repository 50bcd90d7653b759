#ifndef ORRIN_ALG_ID_PARAMS_DH_DOMAIN_H
#define ORRIN_ALG_ID_PARAMS_DH_DOMAIN_H

#include "orrin_alg_id_params_dh_validation.h"
#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

#include <cstdint>

namespace orrin {

// X9.42 Diffie-Hellman domain parameters, the AlgorithmIdentifier
// parameters of a dhpublicnumber key: DomainParameters ::= SEQUENCE {
// p INTEGER, g INTEGER, q INTEGER, j INTEGER OPTIONAL, validationParms
// ValidationParms OPTIONAL }. Note the order p, g, q, unlike DSA's p, q, g.
// No arithmetic property is checked here. A default object holds zeros and
// neither optional member.
class AlgIdParamsDhDomain : public Asn1Archiver {
public:
    // Presence bits of the optional members in the flags word.
    static constexpr uint32_t FLAG_J = 0x1;
    static constexpr uint32_t FLAG_VALIDATION_PARMS = 0x2;

    using Asn1Archiver::fromBer;

    AlgIdParamsDhDomain() = default;
    AlgIdParamsDhDomain(const AlgIdParamsDhDomain& other) = default;
    AlgIdParamsDhDomain& operator=(const AlgIdParamsDhDomain& other) = default;
    ~AlgIdParamsDhDomain() override;

    const BigInt& getP() const noexcept { return p; }
    const BigInt& getG() const noexcept { return g; }
    const BigInt& getQ() const noexcept { return q; }
    // Zero when absent.
    const BigInt& getJ() const noexcept { return j; }
    // A default object when absent.
    const AlgIdParamsDhValidation& getValidationParms() const noexcept { return validationParms; }
    // Every bit of mask is set in the flags word.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }

    void setP(const BigInt& value) { p = value; }
    void setG(const BigInt& value) { g = value; }
    void setQ(const BigInt& value) { q = value; }
    // These two also mark their member present.
    void setJ(const BigInt& value);
    void setValidationParms(const AlgIdParamsDhValidation& value);

    // Any format error, a malformed ValidationParms inside or an element out
    // of place raises ErrorCode::MALFORMED_DATA "Invalid DomainParameters.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    uint32_t flags = 0;
    BigInt p;
    BigInt g;
    BigInt q;
    BigInt j;
    AlgIdParamsDhValidation validationParms;
};

} // namespace orrin

#endif
