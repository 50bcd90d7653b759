#ifndef ORRIN_ALG_ID_UTIL_H
#define ORRIN_ALG_ID_UTIL_H

#include "orrin_alg_id.h"

namespace orrin {

// The digest and the encryption algorithm that a composite algorithm (a
// signature, a password-based encryption scheme, an HMAC) applies.
class AlgIdUtil {
public:
    // One pair of a lookup table: an algorithm and the one it applies.
    struct Pair {
        AlgId::ALG alg;
        AlgId::ALG applied;
    };

    // Both tables end with {UNKNOWN, UNKNOWN}.
    static const Pair DIGEST_MAP[32];
    static const Pair ENCRYPTION_MAP[44];

    // The applied digest; UNKNOWN when the algorithm applies none.
    static AlgId::ALG getAppliedDigestAlgorithmCalmly(AlgId::ALG alg) noexcept;
    // The same; none raises ErrorCode::NOT_FOUND "Applied digest algotihm is
    // not found: specified algorithm = %s(%d).".
    static AlgId::ALG getAppliedDigestAlgorithm(AlgId::ALG alg);
    // The applied cipher (RSA for the RSA signatures); UNKNOWN when none.
    static AlgId::ALG getAppliedEncryptionAlgorithmCalmly(AlgId::ALG alg) noexcept;
    // The same; none raises ErrorCode::NOT_FOUND "Applied encryption
    // algotihm is not found: specified algorithm = %s(%d).".
    static AlgId::ALG getAppliedEncryptionAlgorithm(AlgId::ALG alg);

private:
    // Scans from the second pair to the end marker; the first pair is the
    // caller's shortcut.
    static AlgId::ALG lookUp(const Pair* table, AlgId::ALG alg) noexcept;
};

} // namespace orrin

#endif
