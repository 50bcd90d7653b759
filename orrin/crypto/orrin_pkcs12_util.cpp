/*
 * Derives keys and IVs from a password with the PKCS#12 key-derivation function. derive repeatedly
 * hashes a block filled with the purpose id, followed by the salt and password stretched to whole
 * blocks, and feeds each output back into the next pass's input. deriveCipherSpec uses derive to
 * build the key, IV and cipher algorithm for a PKCS#12 PBE scheme. Buffers holding
 * password-derived bytes are marked secure.
 */
#include "orrin_pkcs12_util.h"

#include "orrin_alg_id_params_pkcs12_pbe.h"
#include "orrin_alg_id_util.h"
#include "orrin_cipher_traits_util.h"
#include "orrin_digest_util.h"
#include "orrin_error_codes.h"
#include "orrin_pbe_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Bounds the stretched salt plus password plus diversifier, so that the 32-bit lengths used below
// cannot overflow.
constexpr uint64_t MAX_INPUT = 0x7FFFFFFF;

// `source` repeated (the last copy cut) to the next multiple of `block`
// bytes, appended to `out`; nothing for an empty source.
void appendRepeated(Bytes& out, const cbytes& source, uint32_t block)
{
    if (source.length == 0) {
        return;
    }
    // Rounds up to a whole number of blocks. A 5-byte source with a 64-byte block gives a total of
    // 64: twelve full copies plus the first 4 bytes of a thirteenth.
    const uint32_t total = (source.length + block - 1) / block * block;
    for (uint32_t done = 0; done < total;) {
        const uint32_t n = total - done < source.length ? total - done : source.length;
        out.append(source.data, n);
        done += n;
    }
}

// Each block-sized piece of `in` becomes (piece + b + 1) mod 2^(8 * block),
// both read as big-endian numbers.
void addToBlocks(Bytes& in, const uint8_t* b, uint32_t block)
{
    uint8_t* data = in.wdata();
    // The input length is a multiple of block because appendRepeated built it, so no piece is
    // partial.
    for (uint32_t start = 0; start < in.length(); start += block) {
        uint32_t carry = 1;
        // The carry starts at 1 for the "+ 1" and runs from the last byte to the first; a carry
        // out of the top byte is dropped, giving the reduction.
        for (uint32_t k = block; k-- > 0;) {
            carry += uint32_t(data[start + k]) + b[k];
            data[start + k] = uint8_t(carry);
            carry >>= 8;
        }
    }
}

// The derived key of a scheme: `length` bytes, but two-key triple DES
// derives the first two DES keys only and runs as three-key triple DES with
// the first key repeated last.
Bytes deriveKey(const cbytes& password, const cbytes& salt, uint32_t iterations, uint32_t length,
                AlgId::ALG scheme, Hasher& hasher)
{
    if (scheme != AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC) {
        return Pkcs12Util::derive(password, salt, iterations, length, Pkcs12Util::KEY_MATERIAL, hasher);
    }
    // For a 24-byte key, desKey is 8, so 16 bytes are derived and the key becomes K1 K2 K1.
    const uint32_t desKey = length / 3;
    const Bytes twoKeys =
        Pkcs12Util::derive(password, salt, iterations, 2 * desKey, Pkcs12Util::KEY_MATERIAL, hasher);
    Bytes key;
    key.setSecure(true);
    key.reserve(length);
    key.append(twoKeys);
    key.append(twoKeys.data(), desKey);
    return key;
}

void checkSpan(const cbytes& span)
{
    if (span.data == nullptr && span.length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
}

} // namespace

Bytes Pkcs12Util::derive(const cbytes& password, const cbytes& salt, uint32_t iterations, uint32_t length,
                         PURPOSE_ID id, Hasher& hasher)
{
    if (iterations == 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid iteration count.");
    }
    if (iterations > MAX_ITERATIONS) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Iteration count too large.");
    }
    checkSpan(password);
    checkSpan(salt);
    const uint32_t v = hasher.blockSize();
    const uint32_t u = hasher.size();
    if (v == 0 || u == 0) {
        ORRIN_RAISE(ErrorCode::UNSUPPORTED, "Hash function not supported for PKCS#12.");
    }
    // The sum is taken in 64 bits so that the check itself cannot wrap.
    if (uint64_t(salt.length) + password.length + 2 * uint64_t(v) > MAX_INPUT) {
        ORRIN_RAISE(ErrorCode::TOO_MANY, "Input too long.");
    }

    Bytes diversifier;
    // The diversifier is one block of the purpose id byte, so key and IV material differ for the
    // same password and salt.
    diversifier.resize(v, uint8_t(id));
    Bytes input;
    input.setSecure(true);
    appendRepeated(input, salt, v);
    appendRepeated(input, password, v);
    Bytes a;
    a.setSecure(true);
    a.resize(u);
    Bytes b;
    b.setSecure(true);
    b.resize(v);
    Bytes out;
    out.setSecure(true);
    out.reserve(length);

    while (out.length() < length) {
        hasher.init();
        hasher.update(diversifier);
        hasher.update(input);
        hasher.finish(a.wdata(), u);
        // iterations includes the first hash, so an iteration count of 1 hashes once.
        for (uint32_t round = 1; round < iterations; ++round) {
            hasher.init();
            hasher.update(a);
            hasher.finish(a.wdata(), u);
        }
        uint8_t* bytesB = b.wdata();
        // B is A repeated to v bytes; with u = 20 and v = 64, that is A three times plus its first
        // 4 bytes.
        for (uint32_t k = 0; k < v; ++k)
            bytesB[k] = a.data()[k % u];
        // Every input block is updated, so the next pass hashes a different input and produces
        // fresh output.
        addToBlocks(input, bytesB, v);
        // The last pass takes only what is still needed. For a 24-byte length with u = 20, the
        // passes take 20 and then 4 bytes.
        const uint32_t take = length - out.length() < u ? length - out.length() : u;
        out.append(a.data(), take);
    }
    return out;
}

PbeCipherSpec Pkcs12Util::deriveCipherSpec(const cbytes& password, const AlgId& pbeAlgorithm)
{
    const AlgId::ALG scheme = pbeAlgorithm.getAlg();
    // The PKCS#5 schemes carry parameters of the same shape but derive with
    // another function; deriving theirs here would give a wrong key quietly.
    if (scheme < AlgId::PBE_WITH_SHA1_AND_128BIT_RC4 || scheme > AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC) {
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown PBE algorithm. pbeAlg = %d.", static_cast<int>(scheme));
    }
    // Schemes without a block length, the RC4 ones, derive no IV and pass an empty one on.
    const uint32_t ivLength =
        CipherTraitsUtil::hasBlockLength(pbeAlgorithm) ? CipherTraitsUtil::getBlockLengthInBytes(pbeAlgorithm) : 0;
    const uint32_t keyLength = CipherTraitsUtil::getKeyLengthInBytes(pbeAlgorithm);
    // The digest comes from the scheme itself, not from the parameters.
    HasherPtr hasher = DigestUtil::createHasher(AlgIdUtil::getAppliedDigestAlgorithm(scheme));
    if (hasher.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    const AlgIdParamsPkcs12Pbe params{cbytes(pbeAlgorithm.getParams())};
    const cbytes salt(params.getSalt());
    Bytes iv;
    if (ivLength != 0) {
        // The IV is derived before the key, but each derive call restarts the hasher, so the two
        // results do not depend on their order.
        iv = derive(password, salt, params.getIterations(), ivLength, IV_MATERIAL, *hasher);
    }
    PbeCipherSpec spec;
    spec.setKey(deriveKey(password, salt, params.getIterations(), keyLength, scheme, *hasher));
    spec.setAlgorithm(PbeUtil::buildEncryptionAlgorithm(scheme, iv));
    return spec;
}

} // namespace orrin
