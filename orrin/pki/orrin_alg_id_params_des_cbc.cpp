/*
 * DES-CBC parameters built on the IV-only base. The constructor decodes the given DER at once, and
 * each IV set or returned first passes requireEightOctetIv.
 */
#include "orrin_alg_id_params_des_cbc.h"

#include "orrin_block_iv_check.h"

namespace orrin {

AlgIdParamsDesCbc::AlgIdParamsDesCbc(const cbytes& der)
{
    fromBer(der);
}

AlgIdParamsDesCbc::~AlgIdParamsDesCbc() = default;

const char* AlgIdParamsDesCbc::getName() const
{
    return "DES-CBC";
}

void AlgIdParamsDesCbc::setIv(const Bytes& value)
{
    requireEightOctetIv(value);
    AlgIdParamsIv::setIv(value);
}

const Bytes& AlgIdParamsDesCbc::getIv() const
{
    return requireEightOctetIv(AlgIdParamsIv::getIv());
}

} // namespace orrin
