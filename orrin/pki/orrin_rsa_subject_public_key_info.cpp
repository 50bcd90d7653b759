/*
 * Accepts a SubjectPublicKeyInfo only when its algorithm is RSA and its parameters build an
 * AlgIdParamsRsa, then decodes the subjectPublicKey bytes as the RSA public key.
 */
#include "orrin_rsa_subject_public_key_info.h"

#include "orrin_alg_id_params_rsa.h"

namespace orrin {

RsaSubjectPublicKeyInfo::RsaSubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki)
{
    fromSpki(spki);
}

void RsaSubjectPublicKeyInfo::fromSpki(const SubjectPublicKeyInfo& spki)
{
    const AlgId& algorithm = spki.getAlgorithm();
    if (algorithm.getAlg() != AlgId::RSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'RSA'.");
    // Constructed only to check the parameters.
    AlgIdParamsRsa checked(algorithm.getParams());
    publicKey.fromBer(spki.getSubjectPublicKey());
}

} // namespace orrin
