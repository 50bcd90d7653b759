#ifndef ORRIN_ALG_ID_PARAMS_RC2_CBC_H
#define ORRIN_ALG_ID_PARAMS_RC2_CBC_H

#include "orrin_asn1_archiver.h"

#include <cstdint>

namespace orrin {

// RC2-CBC-Parameter: SEQUENCE { rc2ParameterVersion INTEGER, iv OCTET
// STRING (8 octets) }. The version encodes the effective key bits: 160 for
// 40, 120 for 64, 58 for 128, and the number itself from 256 up.
class AlgIdParamsRc2Cbc : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // Version 160 (40 key bits), no IV.
    AlgIdParamsRc2Cbc() = default;
    explicit AlgIdParamsRc2Cbc(const cbytes& der);

    // Bits to version; other bits below 256 raise ErrorCode::UNSUPPORTED
    // "Unsupported RC2-CBC bits. specified = %d.".
    static uint32_t toVersion(uint32_t bits);
    // Version to bits; other versions below 256 raise ErrorCode::UNSUPPORTED
    // "Unsupported RC2-CBC parameter version. specified = %d.".
    static uint32_t toBits(uint32_t version);

    void setBits(uint32_t bits) { version = toVersion(bits); }
    uint32_t getBits() const { return toBits(version); }
    // Both raise ErrorCode::INVALID_ARGUMENT "Initial vector is not 8
    // bytes." for another length.
    void setIv(const Bytes& value);
    const Bytes& getIv() const;

    // Any error inside, an unknown version or an IV of another length
    // included, raises ErrorCode::MALFORMED_DATA "Invalid RC2-CBC Algorithm
    // parameter."; other exceptions pass unchanged.
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    uint32_t version = 160;
    Bytes iv;
};

} // namespace orrin

#endif
