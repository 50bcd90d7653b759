/*
 * Turns a decoded PKCS#8 private key into a cipher key by reading the key's algorithm id and
 * building the matching raw RSA, DSA or DH key class from the same PKCS#8 data.
 */
#include "orrin_cipher_key_util.h"

#include "orrin_pkcs8_private_key.h"
#include "orrin_raw_dh_private_cipher_key.h"
#include "orrin_raw_dsa_private_cipher_key.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_system.h"

namespace orrin {

CipherKeyPtr CipherKeyUtil::createCipherKeyByPkcs8(const Pkcs8PrivateKey& pkcs8)
{
    const AlgId::ALG alg = pkcs8.getPrivateKeyAlgorithm().getAlg();
    // Both DH ids map to the DH key; any other id raises UNSUPPORTED with its number, so no null
    // key is ever returned.
    switch (alg) {
    case AlgId::RSA:
        return smart_ptr<RawRsaPrivateCipherKey>::create(pkcs8);
    case AlgId::DSA:
        return smart_ptr<RawDsaPrivateCipherKey>::create(pkcs8);
    case AlgId::DH_PUBLIC_NUMBER:
    case AlgId::DH_KEY_AGREEMENT:
        return smart_ptr<RawDhPrivateCipherKey>::create(pkcs8);
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported private key algorithm: algId = %d.", static_cast<int>(alg));
    }
}

} // namespace orrin
