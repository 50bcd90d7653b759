#ifndef ORRIN_RSA_UTIL_H
#define ORRIN_RSA_UTIL_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_big_int_core.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_randomizer.h"
#include "orrin_surrender.h"

#include <cstdint>

namespace orrin {

// Every RSA computation of the library: the raw public and private
// exponentiations, encryption, decryption and signatures wrapped in PKCS#1
// padding (Pkcs1Util), the construction of a private key from its primes
// and the single-threaded generation of a key pair. Reentrant: the only
// shared state is the blinding table of RsaBlinding, under its own lock.
//
// Byte strings are read as unsigned big-endian numbers; every exponentiation
// result is exactly k bytes, k being the byte length of the modulus. The
// number read from an input, every intermediate of a private-key operation
// and the primes of a search are secure values, wiped when released.
//
// Every private-key operation is blinded (RsaBlinding) and its result is
// checked against the public key before it is returned. Its one failure,
// whatever went wrong (an input of more than k bytes or not below n, a
// padding that is not sound after decryption, a result that does not check
// out), is ErrorCode::MALFORMED_DATA "Decrypt operation failed: invalid
// PKCS#1 padding."; in a signature (sign, encryptByPrivateKey) it is
// ErrorCode::MALFORMED_DATA "Sign operation failed.".
//
// An unsupported padding raises ErrorCode::UNSUPPORTED "Unsuuported padding
// method. required = %d."; a modulus or prime that is not positive raises
// from the arithmetic ("Modulus not positive"); the errors of Pkcs1Util pass
// through.
class RsaUtil {
public:
    enum PADDING : uint32_t {
        PKCS1_V15 = 0, // block type 2 for encryption, type 1 for private-key encryption
        OAEP = 1, // SHA-1, MGF1 and an empty label; public-key encryption only
        SSLV23 = 2, // accepted by no operation
        NONE = 3, // the raw exponentiation
    };

    // in^e mod n as k bytes. The input may have any length; a value of n or
    // more is reduced.
    static Bytes applyPublicKey(const cbytes& in, const BigInt& e, const BigInt& n);
    // in^d mod n by the Chinese remainder theorem (p, q, dP, dQ and qInv of
    // the key), blinded with a pair of RsaBlinding for (n, e), as k bytes
    // (secure). The result s is returned only when s^e mod n gives the input
    // back, so that a fault in the computation or a key whose parts do not
    // belong together never yields a result. An input longer than k bytes
    // or not below n, a failed check, or a modulus for which no blinding
    // exists raise the one failure.
    static Bytes applyPrivateKeyCrt(const cbytes& in, const Pkcs1RsaPrivateKey& key);

    // Pads (PKCS1_V15: type 2, OAEP, NONE: as it is) and applies the public
    // key; any other padding raises before any computation. With PKCS1_V15
    // a message longer than k - 11 bytes raises ErrorCode::ABOVE_LIMIT
    // "Message too long.".
    static Bytes encryptByPublicKey(const cbytes& data, const BigInt& e, const BigInt& n, PADDING padding);
    // Pads (PKCS1_V15: type 1, NONE: as it is) and applies the private key;
    // OAEP and the others raise. Failures of the private key are the one
    // failure of a signature.
    static Bytes encryptByPrivateKey(const cbytes& data, const Pkcs1RsaPrivateKey& key, PADDING padding);
    // Applies the private key and removes the padding (PKCS1_V15: type 2
    // with at least eight bytes of padding, OAEP; NONE: the k bytes as they
    // are). The result is secure. A ciphertext out of range or a block that
    // is not sound raise the one failure, the same whatever was wrong; an
    // unsupported padding raises after the exponentiation.
    static Bytes decryptByPrivateKey(const cbytes& ciphertext, const Pkcs1RsaPrivateKey& key, PADDING padding);

    // The PKCS#1 v1.5 signature (type-1 block) of the DigestInfo's DER; the
    // digest is the caller's. A DigestInfo longer than k - 11 bytes (fewer
    // than eight FF bytes) raises ErrorCode::ABOVE_LIMIT "No enough
    // buffer."; a failure of the private key raises the one failure of a
    // signature.
    static Bytes sign(const Asn1Archiver& digestInfo, const Pkcs1RsaPrivateKey& key);
    // True when the signature is the type-1 block of the DigestInfo's DER
    // under (e, n). A wrong or corrupted signature, or one that is not
    // exactly k bytes or not below n, gives false; only a DigestInfo too
    // long for the modulus (as for sign) raises.
    static bool verify(const Asn1Archiver& digestInfo, const cbytes& signature, const BigInt& e, const BigInt& n);

    // The complete key of the primes (p > q) and e: n = pq, d = e^-1 mod
    // (p - 1)(q - 1), dP, dQ and qInv = q^-1 mod p. Checks neither the order
    // of the primes nor that e is prime to (p - 1)(q - 1).
    static Pkcs1RsaPrivateKey buildPrivateKey(const BigInt& p, const BigInt& q, const BigInt& e);

    // A key pair with a modulus of exactly 2 * (bits / 2) bits: two
    // different primes of bits / 2 bits with p - 1 and q - 1 prime to e, p >
    // q, drawn from the randomizer. An e that is even or below 3 raises
    // ErrorCode::INVALID_ARGUMENT "Invalid RSA public exponent." (no prime
    // would do, or the key would not encrypt); fewer than 4 bits raise
    // "BitLength < 2" (ErrorCode::ARGUMENT_REQUIRED).
    static Pkcs8RsaPrivateKey generateKeyPair(uint32_t bits, uint32_t e, Randomizer& random);
    // The same with e = 65537 and the system's cryptographic source; a
    // missing source raises ErrorCode::ILLEGAL_STATE "Null pointer
    // exception.".
    static Pkcs8RsaPrivateKey generateKeyPair(uint32_t bits);

    // One prime of exactly `bits` bits for an RSA modulus, into out (secure).
    // From 8 bits on, its two top bits are set, so that the product of two
    // such primes has exactly twice as many bits. False when `cancel` (may
    // be null) was surrendered during the search.
    static bool generatePrime(BigIntCore& out, uint32_t bits, Randomizer& random, Surrender* cancel);
    // Raises ErrorCode::INVALID_ARGUMENT "Invalid RSA public exponent." for
    // an e that is even or below 3.
    static void checkPublicExponent(const BigIntCore& e);
};

} // namespace orrin

#endif
