#ifndef ORRIN_ALG_ID_PARAMS_PKCS12_PBE_H
#define ORRIN_ALG_ID_PARAMS_PKCS12_PBE_H

#include "orrin_asn1_archiver.h"

#include <cstdint>

namespace orrin {

// pkcs-12PbeParams: SEQUENCE { salt OCTET STRING, iterations INTEGER }, the
// parameters of the PKCS#12 password-based encryption algorithms. Any salt
// and any count that fits 32 bits are kept as stored files have them; the
// key derivation, not this class, refuses what it cannot use.
class AlgIdParamsPkcs12Pbe : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    AlgIdParamsPkcs12Pbe() = default;
    // Decodes the whole block (fromBer).
    explicit AlgIdParamsPkcs12Pbe(const cbytes& der);

    void setSalt(const Bytes& value) { salt = value; }
    const Bytes& getSalt() const noexcept { return salt; }
    void setIterations(uint32_t value) noexcept { iterations = value; }
    uint32_t getIterations() const noexcept { return iterations; }

    // Any ASN.1 error inside, a negative count or one above 0xFFFFFFFF
    // included, raises ErrorCode::MALFORMED_DATA "Invalid
    // pkcs12-PbeParams."; other exceptions pass unchanged.
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    Bytes salt;
    uint32_t iterations = 0;
};

} // namespace orrin

#endif
