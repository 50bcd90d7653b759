#ifndef ORRIN_DSA_UTIL_H
#define ORRIN_DSA_UTIL_H

#include "orrin_alg_id_params_dss.h"
#include "orrin_big_int.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_randomizer.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// The DSA mathematics (FIPS 186-2 with SHA-1): domain parameters from a
// seed, key pairs, signing and verification. Stateless; every function may
// run on any thread. Secret values (x, k, k^-1 and the products holding
// them) live in secure numbers, wiped when released.
class DsaUtil {
public:
    // The DER of the Dss-Sig-Value {r, s} signing the 20-byte digest (read
    // as an unsigned big-endian number) with the private value x, k drawn
    // from `random` (see signNumber). Digest lengths other than 20 raise as
    // checkDigestLength does.
    static Bytes createSignature(const cbytes& digest, const BigInt& p, const BigInt& q, const BigInt& g,
                                 const BigInt& x, Randomizer& random);
    // Whether `signature`, the DER of a Dss-Sig-Value, signs the 20-byte
    // digest under the public value y (see verifyNumber). Digest lengths
    // other than 20 raise as checkDigestLength does; a signature that
    // decodeSignature refuses gives false.
    static bool verifySignature(const cbytes& digest, const cbytes& signature, const BigInt& p, const BigInt& q,
                                const BigInt& g, const BigInt& y);
    // r and s of `signature` when it is exactly the DER of a Dss-Sig-Value;
    // false, without raising, for anything else: malformed bytes, BER forms
    // such as superfluous leading octets of an INTEGER or long-form lengths,
    // and octets after the SEQUENCE. Only one encoding of a signature is
    // accepted, so no one can make another valid signature out of a
    // valid one.
    static bool decodeSignature(const cbytes& signature, BigInt& r, BigInt& s);

    // A key pair on fresh parameters (generateParams without a seed) with x
    // from 1 to q - 1, held secure.
    static Pkcs8DsaPrivateKey generateKeyPair(uint32_t bits, Randomizer& random);
    // The same with the process's secure randomizer.
    static Pkcs8DsaPrivateKey generateKeyPair(uint32_t bits);

    // The process's cryptographic randomizer (System::getSecureRandomizer),
    // which every signature and key of this code draws from; its absence
    // raises ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    static smart_ptr<Randomizer> secureRandomizer();

    static constexpr uint32_t DIGEST_LENGTH = 20;
    static constexpr uint32_t SEED_LENGTH = 20;
    // Sizes of p accepted by the parameter generation (after rounding up to
    // a multiple of 64): below 512 bits no p exists next to a 160-bit q in
    // any useful sense, and above the maximum one generation would run for
    // hours.
    static constexpr uint32_t MIN_BITS = 512;
    static constexpr uint32_t MAX_BITS = 15360;

    // Domain parameters for a p of `bits` rounded up to a multiple of 64 and
    // a 160-bit q, derived from the 20 bytes at `seed` (a q candidate that
    // is composite makes the search go on with fresh seeds drawn from
    // `random`, which also feeds the Miller-Rabin bases). A null seed raises
    // ErrorCode::ARGUMENT_REQUIRED; a size outside MIN_BITS..MAX_BITS raises
    // ErrorCode::ARGUMENT_REQUIRED "Bit length, 512 bits or more are
    // required." or ErrorCode::INVALID_ARGUMENT "Bit length, 15360 bits or
    // fewer are allowed."; when none of the 4096 p candidates of the seed is
    // prime, ErrorCode::NOT_FOUND "DSA parameters generation error.".
    static AlgIdParamsDss generateParams(uint32_t bits, const uint8_t* seed, Randomizer& random);
    // The same from seeds drawn from `random`; a seed whose p candidates
    // all fail is replaced by a fresh one instead of failing.
    static AlgIdParamsDss generateParams(uint32_t bits, Randomizer& random);

    // Raises ErrorCode::INVALID_ARGUMENT "Digest length too short." or
    // "Digest length too long." unless the digest has DIGEST_LENGTH bytes.
    static void checkDigestLength(const cbytes& digest);

    // A value from 1 to limit - 1 drawn by randRange, drawing again on 0;
    // out is made secure before the first draw.
    static void drawNonZero(BigInt& out, const BigInt& limit, Randomizer& random);

    // The signature (r, s) of the number h with the private value x. A
    // fresh k is drawn for every attempt, and an r or s of zero (which would
    // give away x or not verify) starts a new attempt.
    static void signNumber(const BigInt& h, const BigInt& p, const BigInt& q, const BigInt& g, const BigInt& x,
                           Randomizer& random, BigInt& r, BigInt& s);
    // Whether (r, s) is a signature of h under the public value y. r and s
    // outside 1..q-1 give false before any arithmetic.
    static bool verifyNumber(const BigInt& h, const BigInt& r, const BigInt& s, const BigInt& p, const BigInt& q,
                             const BigInt& g, const BigInt& y);

    // The generator for p and q: h^((p-1)/q) mod p for the first h from 2
    // upward that does not give 1.
    static BigInt findGenerator(const BigInt& p, const BigInt& q);
};

} // namespace orrin

#endif
