/*
 * Splits a SubjectPublicKeyInfo whose algorithm is DSA into parameters, decoded from the
 * algorithm's parameters, and the public key, decoded from subjectPublicKey; other algorithms are
 * refused first.
 */
#include "orrin_dsa_subject_public_key_info.h"

namespace orrin {

DsaSubjectPublicKeyInfo::DsaSubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki)
{
    fromSpki(spki);
}

void DsaSubjectPublicKeyInfo::fromSpki(const SubjectPublicKeyInfo& spki)
{
    const AlgId& algorithm = spki.getAlgorithm();
    if (algorithm.getAlg() != AlgId::DSA)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'DSA'.");
    params.fromBer(algorithm.getParams());
    publicKey.fromBer(spki.getSubjectPublicKey());
}

} // namespace orrin
