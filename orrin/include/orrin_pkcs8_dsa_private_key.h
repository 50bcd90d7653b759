#ifndef ORRIN_PKCS8_DSA_PRIVATE_KEY_H
#define ORRIN_PKCS8_DSA_PRIVATE_KEY_H

#include "orrin_alg_id_params_dss.h"
#include "orrin_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// A DSA key pair in PKCS#8 terms:
// splits a PrivateKeyInfo into its domain parameters and its private value
// and back, and derives the SubjectPublicKeyInfo of the public half.
// Not an archiver.
class Pkcs8DsaPrivateKey {
public:
    // Default parameters and key (zeros).
    Pkcs8DsaPrivateKey() = default;
    // Raises what fromPkcs8 raises.
    explicit Pkcs8DsaPrivateKey(const Pkcs8PrivateKey& pkcs8);
    Pkcs8DsaPrivateKey(const Pkcs8DsaPrivateKey& other) = default;
    Pkcs8DsaPrivateKey& operator=(const Pkcs8DsaPrivateKey& other) = default;

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'DSA'." and changes nothing. Absent or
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

    const AlgIdParamsDss& getParams() const noexcept { return params; }
    const DsaPrivateKey& getPrivateKey() const noexcept { return privateKey; }
    void setParams(const AlgIdParamsDss& value) { params = value; }
    void setPrivateKey(const DsaPrivateKey& value) { privateKey = value; }

private:
    AlgId algorithm() const;

    AlgIdParamsDss params;
    DsaPrivateKey privateKey;
};

} // namespace orrin

#endif
