#ifndef ORRIN_CIPHER_KEY_UTIL_H
#define ORRIN_CIPHER_KEY_UTIL_H

#include "orrin_cipher_key.h"

namespace orrin {

class Pkcs8PrivateKey;

// Makes the key object that matches a PKCS#8 private key. Stateless.
class CipherKeyUtil {
public:
    // A new key object of the private key's algorithm: an RSA key for
    // rsaEncryption, a DSA key for dsa, a Diffie-Hellman key for
    // dhPublicNumber (X9.42) and dhKeyAgreement (PKCS#3). Another algorithm raises ErrorCode::UNSUPPORTED
    // "Unsupported private key algorithm: algId = %d."; errors of decoding
    // the key pass through.
    static CipherKeyPtr createCipherKeyByPkcs8(const Pkcs8PrivateKey& pkcs8);
};

} // namespace orrin

#endif
