#ifndef ORRIN_DIGEST_UTIL_H
#define ORRIN_DIGEST_UTIL_H

#include "orrin_alg_id.h"
#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// Message digests chosen at run time by their algorithm number: MD2, MD5,
// SHA-1 and the four SHA-2 lengths (MD4 has a name but no hasher here).
// Stateless; every call may come from any thread.
class DigestUtil {
public:
    // The digest length in bytes. An algorithm that is not one of the seven
    // digests raises ErrorCode::UNSUPPORTED "Unknown digest length: algId =
    // %s(%d)." with the algorithm's name ("unknown" without one) and number.
    static uint32_t getDigestLength(AlgId::ALG alg);

    // A new hasher of the algorithm in its initial state; nothing is
    // cached. An algorithm that is not one of the seven digests raises
    // ErrorCode::UNSUPPORTED "Invalid digest algorithm: AlgId::ALG =
    // %s(%d).".
    static HasherPtr createHasher(AlgId::ALG alg);
};

} // namespace orrin

#endif
