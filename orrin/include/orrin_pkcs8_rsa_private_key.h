#ifndef ORRIN_PKCS8_RSA_PRIVATE_KEY_H
#define ORRIN_PKCS8_RSA_PRIVATE_KEY_H

#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// An RSA key pair in PKCS#8 terms: splits a PrivateKeyInfo of algorithm
// rsa into its PKCS#1 private key and back, and derives the
// SubjectPublicKeyInfo of the public half. Not an archiver.
class Pkcs8RsaPrivateKey {
public:
    Pkcs8RsaPrivateKey() = default;
    // Raises what fromPkcs8 raises.
    explicit Pkcs8RsaPrivateKey(const Pkcs8PrivateKey& pkcs8);
    Pkcs8RsaPrivateKey(const Pkcs8RsaPrivateKey& other) = default;
    Pkcs8RsaPrivateKey& operator=(const Pkcs8RsaPrivateKey& other) = default;

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'RSA'." and changes nothing. Parameters other
    // than absent or NULL, and key octets that are not an RSAPrivateKey,
    // raise their own structures' errors.
    void fromPkcs8(const Pkcs8PrivateKey& pkcs8);
    // Version 0, algorithm rsa with NULL parameters, no attributes.
    Pkcs8PrivateKey toPkcs8() const;
    // rsa with NULL parameters and the RSAPublicKey of n and e.
    SubjectPublicKeyInfo toSpki() const;

    const Pkcs1RsaPrivateKey& getPrivateKey() const noexcept { return privateKey; }
    void setPrivateKey(const Pkcs1RsaPrivateKey& value) { privateKey = value; }

private:
    Pkcs1RsaPrivateKey privateKey;
};

} // namespace orrin

#endif
