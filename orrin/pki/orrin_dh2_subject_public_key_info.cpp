/*
 * Splits a SubjectPublicKeyInfo whose algorithm is DH_PUBLIC_NUMBER into parameters, decoded from
 * the algorithm's parameters, and the public key, decoded from subjectPublicKey; other algorithms
 * are refused first.
 */
#include "orrin_dh2_subject_public_key_info.h"

namespace orrin {

Dh2SubjectPublicKeyInfo::Dh2SubjectPublicKeyInfo(const SubjectPublicKeyInfo& spki)
{
    fromSpki(spki);
}

void Dh2SubjectPublicKeyInfo::fromSpki(const SubjectPublicKeyInfo& spki)
{
    const AlgId& algorithm = spki.getAlgorithm();
    if (algorithm.getAlg() != AlgId::DH_PUBLIC_NUMBER)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'X.942 Diffie-Hellman'.");
    params.fromBer(algorithm.getParams());
    publicKey.fromBer(spki.getSubjectPublicKey());
}

} // namespace orrin
