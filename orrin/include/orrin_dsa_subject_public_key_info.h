#ifndef ORRIN_DSA_SUBJECT_PUBLIC_KEY_INFO_H
#define ORRIN_DSA_SUBJECT_PUBLIC_KEY_INFO_H

#include "orrin_alg_id_params_dss.h"
#include "orrin_dsa_public_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// The DSA view of a SubjectPublicKeyInfo:
// checks the algorithm of a SubjectPublicKeyInfo and decodes its domain
// parameters and its key in one step. Not an archiver: a caller that needs
// DER builds a SubjectPublicKeyInfo.
class DsaSubjectPublicKeyInfo {
public:
    // Default parameters and key (zeros).
    DsaSubjectPublicKeyInfo() = default;
    // Raises what fromSpki raises.
    explicit DsaSubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki);
    DsaSubjectPublicKeyInfo(const DsaSubjectPublicKeyInfo& other) = default;
    DsaSubjectPublicKeyInfo& operator=(const DsaSubjectPublicKeyInfo& other) = default;

    // A key of another algorithm raises ErrorCode::INVALID_ARGUMENT "This
    // key algorithm is not 'DSA'." before anything is decoded and leaves
    // the view unchanged. The parameters must be present and well formed,
    // and the key an INTEGER: their own decoding errors pass out unchanged.
    void fromSpki(const SubjectPublicKeyInfo& spki);

    const AlgIdParamsDss& getParams() const noexcept { return params; }
    const DsaPublicKey& getPublicKey() const noexcept { return publicKey; }

private:
    AlgIdParamsDss params;
    DsaPublicKey publicKey;
};

} // namespace orrin

#endif
