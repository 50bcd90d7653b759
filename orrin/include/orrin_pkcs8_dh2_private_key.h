#ifndef ORRIN_PKCS8_DH2_PRIVATE_KEY_H
#define ORRIN_PKCS8_DH2_PRIVATE_KEY_H

#include "orrin_alg_id_params_dh_domain.h"
#include "orrin_dh_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// An X9.42 Diffie-Hellman (dhPublicNumber) key pair in PKCS#8 terms:
// splits a PrivateKeyInfo into its domain parameters and its private value
// and back, and derives the SubjectPublicKeyInfo of the public half.
// Not an archiver.
class Pkcs8Dh2PrivateKey {
public:
    // Default parameters and key (zeros).
    Pkcs8Dh2PrivateKey() = default;
    // Raises what fromPkcs8 raises.
    explicit Pkcs8Dh2PrivateKey(const Pkcs8PrivateKey& pkcs8);
    Pkcs8Dh2PrivateKey(const Pkcs8Dh2PrivateKey& other) = default;
    Pkcs8Dh2PrivateKey& operator=(const Pkcs8Dh2PrivateKey& other) = default;

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'X.942 dhKeyAgreement'." and changes nothing. Absent or
    // malformed parameters and key octets that are not an INTEGER raise
    // their own structures' errors; members decoded before the failure
    // stay replaced.
    void fromPkcs8(const Pkcs8PrivateKey& pkcs8);
    // Version 0, the algorithm with the parameters' DER, the private value's
    // DER as key octets, no attributes.
    Pkcs8PrivateKey toPkcs8() const;
    // The same algorithm identifier and the public value y = g^x mod p;
    // the private key's makePublicKey refuses a p that is not positive and
    // a negative x.
    SubjectPublicKeyInfo toSpki() const;

    const AlgIdParamsDhDomain& getParams() const noexcept { return params; }
    const DhPrivateKey& getPrivateKey() const noexcept { return privateKey; }
    void setParams(const AlgIdParamsDhDomain& value) { params = value; }
    void setPrivateKey(const DhPrivateKey& value) { privateKey = value; }

private:
    AlgId algorithm() const;

    AlgIdParamsDhDomain params;
    DhPrivateKey privateKey;
};

} // namespace orrin

#endif
