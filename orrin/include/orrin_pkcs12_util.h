#ifndef ORRIN_PKCS12_UTIL_H
#define ORRIN_PKCS12_UTIL_H

#include "orrin_alg_id.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_hasher.h"
#include "orrin_pbe_cipher_spec.h"

#include <cstdint>

namespace orrin {

// The PKCS#12 password-based key derivation (RFC 7292 appendix B.2) and the
// cipher, key and IV it makes of a PKCS#12 password-based encryption
// identifier. Stateless: any number of threads may call it at once.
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

    // The cipher to run for a PKCS#12 password-based encryption identifier
    // (AlgId::PBE_WITH_SHA1_AND_128BIT_RC4 to
    // AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC) whose parameters are a
    // pkcs-12PbeParams (salt and iteration count), and `password` (its raw
    // bytes): the IV (for the CBC schemes, 8 bytes) and then the key are
    // derived with the identifier's digest, and the cipher identifier is
    // PbeUtil::buildEncryptionAlgorithm's with that IV. The key has the
    // length CipherTraitsUtil gives the scheme; two-key triple DES derives
    // 16 bytes, the first and second DES keys, and repeats the first as the
    // third, so that the three-key cipher it applies runs the two-key form.
    // Any other identifier (the PKCS#5 schemes, whose parameters look the
    // same but whose derivation differs, included) raises
    // ErrorCode::UNSUPPORTED "Unknown PBE algorithm. pbeAlg = %d.". Then
    // raises what the steps raise: the parameters' ErrorCode::MALFORMED_DATA
    // "Invalid pkcs12-PbeParams.", derive's errors (an iteration count of 0
    // or above MAX_ITERATIONS), and ErrorCode::ILLEGAL_STATE "Null pointer
    // exception." when no hasher is made for the digest.
    static PbeCipherSpec deriveCipherSpec(const cbytes& password, const AlgId& pbeAlgorithm);
};

} // namespace orrin

#endif
