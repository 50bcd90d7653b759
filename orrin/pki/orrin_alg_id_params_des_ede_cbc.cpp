/*
 * DES-EDE-CBC parameters built on the IV-only base. The constructor decodes the given DER at once,
 * and each IV set or returned first passes requireEightOctetIv, just as it does for DES-CBC.
 */
#include "orrin_alg_id_params_des_ede_cbc.h"

#include "orrin_block_iv_check.h"

namespace orrin {

AlgIdParamsDesEdeCbc::AlgIdParamsDesEdeCbc(const cbytes& der)
{
    fromBer(der);
}

AlgIdParamsDesEdeCbc::~AlgIdParamsDesEdeCbc() = default;

const char* AlgIdParamsDesEdeCbc::getName() const
{
    return "DES-EDE-CBC";
}

void AlgIdParamsDesEdeCbc::setIv(const Bytes& value)
{
    requireEightOctetIv(value);
    AlgIdParamsIv::setIv(value);
}

const Bytes& AlgIdParamsDesEdeCbc::getIv() const
{
    return requireEightOctetIv(AlgIdParamsIv::getIv());
}

} // namespace orrin
