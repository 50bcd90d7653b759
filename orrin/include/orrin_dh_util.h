#ifndef ORRIN_DH_UTIL_H
#define ORRIN_DH_UTIL_H

#include "orrin_alg_id_params_dh_domain.h"
#include "orrin_big_int.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_randomizer.h"

#include <cstdint>

namespace orrin {

// The X9.42 Diffie-Hellman mathematics: seeded domain parameters (p, q, g,
// the cofactor j and the seed and counter that produced them) and the
// proof-of-possession signature of RFC 2875, a DSA signature made with the
// Diffie-Hellman private value over a digest stretched to the size of q.
// Stateless; secret values live in secure numbers.
class DhUtil {
public:
    static constexpr uint32_t DIGEST_LENGTH = 20;
    static constexpr uint32_t SEED_LENGTH = 20;
    // Sizes of p accepted by the domain-parameter generation; above the
    // maximum one generation would run for hours.
    static constexpr uint32_t MIN_BITS = 512;
    static constexpr uint32_t MAX_BITS = 15360;
    // Bits of q below those of p: q is as long as a p of that size allows
    // while leaving the cofactor j room.
    static constexpr uint32_t COFACTOR_BITS = 32;

    // The 20-byte digest stretched to the bit length L of q: the digest
    // itself for L = 160, otherwise the digest followed by floor(L / 160)
    // chained SHA-1 values, cut to floor(L / 8) bytes and shifted right by
    // one bit (a leading zero byte removed), so the value stays below q.
    // A shorter or longer digest raises ErrorCode::INVALID_ARGUMENT "Digest
    // length is too short." or "Digest length is too long."; a q of fewer
    // than 160 bits ErrorCode::INVALID_ARGUMENT "P value is too small.", one
    // of 2^32 bits or more ErrorCode::UNSUPPORTED "P value is too large.".
    static Bytes expandDigestValue(const cbytes& digest, const BigInt& q);

    // The proof-of-possession signature of the 20-byte digest with the
    // private value x: the DER of the Dss-Sig-Value {r, s} of the DSA
    // signature of the expanded digest, k drawn from `random` and drawn
    // again when r or s comes out 0. Digest lengths other than 20 raise as
    // DsaUtil::checkDigestLength does; a q of fewer than 160 bits as
    // expandDigestValue does.
    static Bytes createSignatureForPop(const cbytes& digest, const BigInt& p, const BigInt& q, const BigInt& g,
                                       const BigInt& x, Randomizer& random);
    // Whether `signature` (Dss-Sig-Value DER) is a proof-of-possession
    // signature of the digest under the public value y. False, before any
    // signature arithmetic, unless p and q pass 50 Miller-Rabin rounds
    // (bases from `random`), q divides p - 1 and r and s lie in 2..q-2.
    // Raises only for a digest of the wrong length (as
    // DsaUtil::checkDigestLength) and a q of fewer than 160 bits; a
    // signature that DsaUtil::decodeSignature refuses gives false.
    static bool verifySignatureForPop(const cbytes& digest, const cbytes& signature, const BigInt& p, const BigInt& q,
                                      const BigInt& g, const BigInt& y, Randomizer& random);

    // An X9.42 key pair (key algorithm dhPublicNumber) on fresh domain
    // parameters (generateDomainParams) with x from 1 to q - 3, held secure.
    static Pkcs8Dh2PrivateKey generateKeyPair(uint32_t bits, Randomizer& random);
    // The same with the process's secure randomizer
    // (DsaUtil::secureRandomizer).
    static Pkcs8Dh2PrivateKey generateKeyPair(uint32_t bits);

    // X9.42 domain parameters with a p of exactly `bits` bits and a q of
    // bits - COFACTOR_BITS bits, every primality decision by 50 Miller-Rabin
    // rounds with bases from `random`, which also gives the seeds. Both
    // optional members are set: j = (p - 1) / q, and the validation
    // parameters with the seed (its 20 bytes in reverse order, as a 160-bit
    // string) and the number of p candidates tried for it. A seed whose p
    // candidates all fail is replaced by a fresh one. Raises
    // ErrorCode::ARGUMENT_REQUIRED "Bit length, 512 bits or more are
    // required." below MIN_BITS and ErrorCode::INVALID_ARGUMENT "Bit length,
    // 15360 bits or fewer are allowed." above MAX_BITS.
    static AlgIdParamsDhDomain generateDomainParams(uint32_t bits, Randomizer& random);
};

} // namespace orrin

#endif
