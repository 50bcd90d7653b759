#ifndef ORRIN_ALG_ID_PARAMS_DES_EDE_CBC_H
#define ORRIN_ALG_ID_PARAMS_DES_EDE_CBC_H

#include "orrin_alg_id_params_iv.h"

namespace orrin {

// The triple-DES-CBC parameters: an IV of exactly one 8-octet block.
class AlgIdParamsDesEdeCbc : public AlgIdParamsIv {
public:
    using AlgIdParamsIv::fromBer;

    AlgIdParamsDesEdeCbc() = default;
    // Decodes the block; it must be one OCTET STRING of 8 octets.
    explicit AlgIdParamsDesEdeCbc(const cbytes& der);
    ~AlgIdParamsDesEdeCbc() override;

    const char* getName() const override;
    // Both raise ErrorCode::INVALID_ARGUMENT "Initial vector is not 8
    // bytes." for another length (an IV never set included).
    void setIv(const Bytes& value) override;
    const Bytes& getIv() const override;
};

} // namespace orrin

#endif
