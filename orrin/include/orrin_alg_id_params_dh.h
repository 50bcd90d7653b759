#ifndef ORRIN_ALG_ID_PARAMS_DH_H
#define ORRIN_ALG_ID_PARAMS_DH_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

#include <cstdint>

namespace orrin {

// PKCS#3 Diffie-Hellman parameters, the AlgorithmIdentifier parameters of a
// dhKeyAgreement key: DHParameter ::= SEQUENCE { prime INTEGER, base
// INTEGER, privateValueLength INTEGER OPTIONAL }. No arithmetic property is
// checked here. A default object holds zeros and no privateValueLength.
class AlgIdParamsDh : public Asn1Archiver {
public:
    // Presence bit of the optional member in the flags word.
    static constexpr uint32_t FLAG_PRIVATE_VALUE_LENGTH = 0x1;

    using Asn1Archiver::fromBer;

    AlgIdParamsDh() = default;
    AlgIdParamsDh(const AlgIdParamsDh& other) = default;
    AlgIdParamsDh& operator=(const AlgIdParamsDh& other) = default;
    ~AlgIdParamsDh() override;

    const BigInt& getP() const noexcept { return p; }
    const BigInt& getG() const noexcept { return g; }
    // 0 when absent.
    uint32_t getPrivateValueLength() const noexcept { return privateValueLength; }
    // Every bit of mask is set in the flags word.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }

    void setP(const BigInt& value) { p = value; }
    void setG(const BigInt& value) { g = value; }
    // Also marks the member present.
    void setPrivateValueLength(uint32_t value);

    // Any format error, a third element that is no INTEGER, a
    // privateValueLength above 0xFFFFFFFF or a fourth element raises
    // ErrorCode::MALFORMED_DATA "Invalid DHParameter.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    uint32_t flags = 0;
    BigInt p;
    BigInt g;
    uint32_t privateValueLength = 0;
};

} // namespace orrin

#endif
