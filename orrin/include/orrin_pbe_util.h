#ifndef ORRIN_PBE_UTIL_H
#define ORRIN_PBE_UTIL_H

#include "orrin_alg_id.h"
#include "orrin_bytes.h"

namespace orrin {

// The cipher identifiers that password-based encryption schemes apply.
// Stateless.
class PbeUtil {
public:
    // The identifier of the cipher that `pbeAlgorithm` applies, its
    // parameters built from `iv`:
    // - the PBES1 DES schemes (MD2, MD5, SHA-1): des-cbc with the IV;
    // - the PBES1 RC2 schemes: rc2-cbc with 64 effective key bits and the IV;
    // - the PKCS#12 RC4 schemes: rc4 with NULL parameters (the IV unused);
    // - the PKCS#12 triple-DES schemes (both): des-ede3-cbc with the IV;
    // - the PKCS#12 RC2 schemes: rc2-cbc with 128 or 40 effective key bits
    //   and the IV.
    // An algorithm that applies no cipher raises AlgIdUtil's
    // ErrorCode::NOT_FOUND; one that applies a cipher but is not a scheme
    // above raises ErrorCode::UNSUPPORTED "Unknown PBE algorithm. pbeAlg =
    // %d."; an IV that is not 8 bytes for a CBC row raises the parameter
    // class's ErrorCode::INVALID_ARGUMENT "Initial vector is not 8 bytes.".
    static AlgId buildEncryptionAlgorithm(AlgId::ALG pbeAlgorithm, const Bytes& iv);
};

} // namespace orrin

#endif
