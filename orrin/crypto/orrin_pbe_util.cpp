/*
 * Maps a password-based encryption scheme to the identifier of the cipher it applies. The cipher
 * is DES-CBC, RC2-CBC with its effective key bits, parameterless RC4, or triple-DES-CBC, and its
 * parameters carry the given IV.
 */
#include "orrin_pbe_util.h"

#include "orrin_alg_id_params_des_cbc.h"
#include "orrin_alg_id_params_des_ede_cbc.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_alg_id_util.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

namespace {

template <class Params>
AlgId withIv(AlgId::ALG cipher, const Bytes& iv)
{
    Params params;
    params.setIv(iv);
    return AlgId(cipher, params.toDer());
}

AlgId rc2WithIv(uint32_t effectiveBits, const Bytes& iv)
{
    AlgIdParamsRc2Cbc params;
    params.setBits(effectiveBits);
    params.setIv(iv);
    return AlgId(AlgId::RC2_CBC, params.toDer());
}

} // namespace

AlgId PbeUtil::buildEncryptionAlgorithm(AlgId::ALG pbeAlgorithm, const Bytes& iv)
{
    // An algorithm that applies no cipher at all is refused by the lookup,
    // before the schemes are told apart.
    AlgIdUtil::getAppliedEncryptionAlgorithm(pbeAlgorithm);
    switch (pbeAlgorithm) {
    case AlgId::PBE_WITH_MD2_AND_DES_CBC:
    case AlgId::PBE_WITH_MD5_AND_DES_CBC:
    case AlgId::PBE_WITH_SHA1_AND_DES_CBC:
        // All three DES schemes share one cipher identifier and differ only in the digest used to
        // derive the key.
        return withIv<AlgIdParamsDesCbc>(AlgId::DES_CBC, iv);
    case AlgId::PBE_WITH_MD2_AND_RC2_CBC:
    case AlgId::PBE_WITH_MD5_AND_RC2_CBC:
    case AlgId::PBE_WITH_SHA1_AND_RC2_CBC:
        // The older RC2 schemes name RC2 with 64 effective key bits.
        return rc2WithIv(64, iv);
    case AlgId::PBE_WITH_SHA1_AND_128BIT_RC4:
    case AlgId::PBE_WITH_SHA1_AND_40BIT_RC4:
        // RC4 is a stream cipher and gets no parameters, so the iv argument is ignored here.
        return AlgId(AlgId::RC4);
    case AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC:
    case AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC:
        // Both triple-DES schemes name three-key DES_EDE3_CBC; the two-key key is widened to three
        // keys where the key is derived.
        return withIv<AlgIdParamsDesEdeCbc>(AlgId::DES_EDE3_CBC, iv);
    case AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC:
        return rc2WithIv(128, iv);
    case AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC:
        return rc2WithIv(40, iv);
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown PBE algorithm. pbeAlg = %d.", static_cast<int>(pbeAlgorithm));
    }
}

} // namespace orrin
