#ifndef ORRIN_ALG_ID_PARAMS_DES_CBC_H
#define ORRIN_ALG_ID_PARAMS_DES_CBC_H

#include "orrin_alg_id_params_iv.h"

namespace orrin {

// The DES-CBC parameters: an IV of exactly one 8-octet block.
class AlgIdParamsDesCbc : public AlgIdParamsIv {
public:
    using AlgIdParamsIv::fromBer;

    AlgIdParamsDesCbc() = default;
    // Decodes the block; it must be one OCTET STRING of 8 octets.
    explicit AlgIdParamsDesCbc(const cbytes& der);
    ~AlgIdParamsDesCbc() override;

    const char* getName() const override;
    // Both raise ErrorCode::INVALID_ARGUMENT "Initial vector is not 8
    // bytes." for another length (an IV never set included).
    void setIv(const Bytes& value) override;
    const Bytes& getIv() const override;
};

} // namespace orrin

#endif
