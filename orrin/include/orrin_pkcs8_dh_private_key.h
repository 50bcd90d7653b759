#ifndef ORRIN_PKCS8_DH_PRIVATE_KEY_H
#define ORRIN_PKCS8_DH_PRIVATE_KEY_H

#include "orrin_alg_id_params_dh.h"
#include "orrin_dh_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// A PKCS#3 Diffie-Hellman (dhKeyAgreement) key pair in PKCS#8 terms:
// splits a PrivateKeyInfo into its domain parameters and its private value
// and back, and derives the SubjectPublicKeyInfo of the public half.
// Not an archiver; made only from a PrivateKeyInfo, without setters.
class Pkcs8DhPrivateKey {
public:
    // Made only from a PrivateKeyInfo; raises what fromPkcs8 raises.
    explicit Pkcs8DhPrivateKey(const Pkcs8PrivateKey& pkcs8);

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'dhKeyAgreement'." and changes nothing. Absent or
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

    const AlgIdParamsDh& getParams() const noexcept { return params; }
    const DhPrivateKey& getPrivateKey() const noexcept { return privateKey; }

private:
    AlgId algorithm() const;

    AlgIdParamsDh params;
    DhPrivateKey privateKey;
};

} // namespace orrin

#endif
