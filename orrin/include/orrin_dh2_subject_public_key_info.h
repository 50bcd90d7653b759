#ifndef ORRIN_DH2_SUBJECT_PUBLIC_KEY_INFO_H
#define ORRIN_DH2_SUBJECT_PUBLIC_KEY_INFO_H

#include "orrin_alg_id_params_dh_domain.h"
#include "orrin_dh_public_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// The X9.42 Diffie-Hellman (dhPublicNumber) view of a SubjectPublicKeyInfo:
// checks the algorithm of a SubjectPublicKeyInfo and decodes its domain
// parameters and its key in one step. Not an archiver: a caller that needs
// DER builds a SubjectPublicKeyInfo.
class Dh2SubjectPublicKeyInfo {
public:
    // Default parameters and key (zeros).
    Dh2SubjectPublicKeyInfo() = default;
    // Raises what fromSpki raises.
    explicit Dh2SubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki);
    Dh2SubjectPublicKeyInfo(const Dh2SubjectPublicKeyInfo& other) = default;
    Dh2SubjectPublicKeyInfo& operator=(const Dh2SubjectPublicKeyInfo& other) = default;

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'X.942 Diffie-Hellman'." before anything is decoded and leaves
    // the view unchanged. The parameters must be present and well formed,
    // and the key an INTEGER: their own decoding errors pass out unchanged.
    void fromSpki(const SubjectPublicKeyInfo& spki);

    const AlgIdParamsDhDomain& getParams() const noexcept { return params; }
    const DhPublicKey& getPublicKey() const noexcept { return publicKey; }

private:
    AlgIdParamsDhDomain params;
    DhPublicKey publicKey;
};

} // namespace orrin

#endif
