#ifndef ORRIN_PKCS12_UTIL_H
#define ORRIN_PKCS12_UTIL_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// The PKCS#12 password-based key derivation (RFC 7292 appendix B.2).
class Pkcs12Util {
public:
    // The diversifier of the derivation.
    enum PURPOSE_ID : uint8_t { KEY_MATERIAL = 1, IV_MATERIAL = 2 };

    // Iteration counts above this are refused: outside input (PBE
    // parameters) must not make one derivation run for hours.
    static constexpr uint32_t MAX_ITERATIONS = 10000000;

    // The first `length` bytes of the derivation of `password` (its raw
    // bytes: no BMPString conversion, no terminating zeros) and `salt` with
    // the given hasher, whose block length is the v and digest length the u
    // of the RFC. The result is secure Bytes; the hasher is left in an
    // unspecified state. Raises ErrorCode::INVALID_ARGUMENT "Invalid iteration
    // count." for 0 iterations and "Iteration count too large." above
    // MAX_ITERATIONS; ErrorCode::ARGUMENT_REQUIRED for a null span with a
    // non-zero length; ErrorCode::UNSUPPORTED "Hash function not supported
    // for PKCS#12." for a hasher with a zero block or digest length;
    // ErrorCode::TOO_MANY "Input too long." when the padded salt and password
    // would not fit 2 GiB.
    static Bytes derive(const cbytes& password, const cbytes& salt, uint32_t iterations, uint32_t length,
                        PURPOSE_ID id, Hasher& hasher);
};

} // namespace orrin

#endif
