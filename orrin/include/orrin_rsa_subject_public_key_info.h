#ifndef ORRIN_RSA_SUBJECT_PUBLIC_KEY_INFO_H
#define ORRIN_RSA_SUBJECT_PUBLIC_KEY_INFO_H

#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// The RSA view of a SubjectPublicKeyInfo: checks that the key is an RSA key
// and decodes it in one step. Not an archiver: a caller that needs DER
// builds a SubjectPublicKeyInfo.
class RsaSubjectPublicKeyInfo {
public:
    // Raises what fromSpki raises.
    explicit RsaSubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki);

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'RSA'." before anything is decoded and leaves the
    // view unchanged. The parameters must be absent or NULL, and the key an
    // RSAPublicKey: their own decoding errors pass out unchanged.
    void fromSpki(const SubjectPublicKeyInfo& spki);

    const Pkcs1RsaPublicKey& getPublicKey() const noexcept { return publicKey; }

private:
    Pkcs1RsaPublicKey publicKey;
};

} // namespace orrin

#endif
