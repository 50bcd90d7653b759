#ifndef ORRIN_ALG_ID_PARAMS_DH_VALIDATION_H
#define ORRIN_ALG_ID_PARAMS_DH_VALIDATION_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_bits.h"

namespace orrin {

// The proof that X9.42 Diffie-Hellman parameters were generated from a seed:
// ValidationParms ::= SEQUENCE { seed BIT STRING, pgenCounter INTEGER }.
// The seed keeps its exact bit length. A default object has an empty seed
// and a zero counter.
class AlgIdParamsDhValidation : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    AlgIdParamsDhValidation() = default;
    AlgIdParamsDhValidation(const AlgIdParamsDhValidation& other) = default;
    AlgIdParamsDhValidation& operator=(const AlgIdParamsDhValidation& other) = default;
    ~AlgIdParamsDhValidation() override;

    const Bits& getSeed() const noexcept { return seed; }
    const BigInt& getPgenCounter() const noexcept { return pgenCounter; }
    void setSeed(const Bits& value) { seed = value; }
    void setPgenCounter(const BigInt& value) { pgenCounter = value; }

    // Any format error or a foreign tag raises ErrorCode::MALFORMED_DATA
    // "Invalid ValidationParms.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    Bits seed;
    BigInt pgenCounter;
};

} // namespace orrin

#endif
