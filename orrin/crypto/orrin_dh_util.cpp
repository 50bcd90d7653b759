/*
 * Generates X9.42 DH domain parameters and keys through SHA-1 seeded searches, and signs and
 * verifies proof-of-possession values with DsaUtil's arithmetic. generateDomainParams draws seeds
 * until the q derived from one is prime, then searches p over that seed's counters, and starts
 * again with a new seed when all counters fail. candidateQ and findP read disjoint runs of seed
 * offsets. Signing expands the SHA-1 digest to q's size before DSA signing and DER-encodes r and
 * s.
 */
#include "orrin_dh_util.h"

#include "orrin_bits.h"
#include "orrin_domain_param_seed.h"
#include "orrin_dsa_util.h"
#include "orrin_dss_sig_value.h"
#include "orrin_error_codes.h"
#include "orrin_miller_rabin_tester.h"
#include "orrin_sha1_hasher.h"
#include "orrin_system.h"

#include <vector>

namespace orrin {

namespace {

constexpr uint32_t BLOCK = Sha1Hasher::DIGEST_SIZE;
constexpr uint32_t COUNTER_LIMIT_PER_1024_BITS = 4096;

// The sizes of one generation, named as in X9.42.
struct Sizes {
    // qBlocks rounds qBits up to whole 160-bit SHA-1 blocks. E.g. length 2048 gives pBlocks = 2047
    // / 160 + 1 = 13 and counterLimit = (2047 / 1024 + 1) * 4096 = 8192.
    explicit Sizes(uint32_t length)
        : pBits(length), qBits(length - DhUtil::COFACTOR_BITS), qBlocks((qBits + 159) / 160),
          pBlocks((length - 1) / 160 + 1), counterLimit(((length - 1) / 1024 + 1) * COUNTER_LIMIT_PER_1024_BITS)
    {}
    uint32_t pBits;
    uint32_t qBits;
    uint32_t qBlocks;
    uint32_t pBlocks;
    uint32_t counterLimit;
};

// q from the seed: block i of U (block 0 last) is SHA-1(SEED + i) XOR
// SHA-1(SEED + i + 1); q is U mod 2^m with bits m - 1 and 0 set.
BigInt candidateQ(const Sizes& sizes, DomainParamSeed& seed)
{
    std::vector<uint8_t> u(size_t(sizes.qBlocks) * BLOCK);
    uint8_t next[BLOCK];
    for (uint32_t i = 0; i < sizes.qBlocks; ++i) {
        // Block i is written i blocks from the end, so block 0 is the least significant block of
        // the big-endian buffer.
        uint8_t* block = u.data() + size_t(sizes.qBlocks - 1 - i) * BLOCK;
        seed.hashAt(i, block);
        seed.hashAt(i + 1, next);
        for (uint32_t k = 0; k < BLOCK; ++k)
            block[k] ^= next[k];
    }
    BigInt q;
    BigIntCore& core = q.getCore();
    core.setUnsignedBeBytes(u.data(), uint32_t(u.size()));
    // Truncating to qBits and then setting the top bit fixes the bit length at exactly qBits;
    // setting bit 0 makes q odd.
    core.truncateBits(sizes.qBits);
    core.setBit(sizes.qBits - 1);
    core.setBit(0);
    return q;
}

// Searches p for q over the counters of the seed; returns the number of
// candidates tried, or 0 when all failed.
uint32_t findP(const Sizes& sizes, DomainParamSeed& seed, const BigInt& q, Randomizer& random, BigInt& p)
{
    std::vector<uint8_t> v(size_t(sizes.pBlocks) * BLOCK);
    BigIntCore twoQ(q.getCore());
    twoQ.shiftLeft(1);
    MillerRabinTester tester;
    for (uint32_t counter = 0; counter < sizes.counterLimit; ++counter) {
        // Offsets below 2 * qBlocks are left to the q derivation, and each counter reads its own
        // pBlocks consecutive offsets. E.g. with qBlocks 2 and pBlocks 13, counter 0 uses offsets
        // 4 to 16 and counter 1 uses 17 to 29.
        const uint64_t r = 2 * uint64_t(sizes.qBlocks) + uint64_t(sizes.pBlocks) * counter;
        for (uint32_t i = 0; i < sizes.pBlocks; ++i)
            seed.hashAt(r + i, v.data() + size_t(sizes.pBlocks - 1 - i) * BLOCK);
        BigIntCore& x = p.getCore();
        x.setUnsignedBeBytes(v.data(), uint32_t(v.size()));
        x.truncateBits(sizes.pBits);
        x.setBit(sizes.pBits - 1);
        // Subtracting x mod 2q and adding 1 gives p ≡ 1 mod 2q, so q divides p - 1. This can clear
        // the top bit, which the bit length check then rejects.
        x.subtract(x.mod(twoQ));
        x.add(1u);
        if (x.bitLength() == sizes.pBits && tester.test(x, random))
            return counter + 1;
    }
    return 0;
}

// Stores the seed as a bit string with its bytes in reverse order, and the number of p candidates
// tried as the counter.
AlgIdParamsDhValidation validationParms(const uint8_t* seed, uint32_t tries)
{
    uint8_t reversed[DhUtil::SEED_LENGTH];
    for (uint32_t i = 0; i < DhUtil::SEED_LENGTH; ++i)
        reversed[i] = seed[DhUtil::SEED_LENGTH - 1 - i];
    Bits bits;
    bits.setAsn1Bytes(reversed, DhUtil::SEED_LENGTH * 8);
    AlgIdParamsDhValidation validation;
    validation.setSeed(bits);
    validation.setPgenCounter(BigInt(tries));
    return validation;
}

} // namespace

Bytes DhUtil::expandDigestValue(const cbytes& digest, const BigInt& q)
{
    // The digest must be exactly DIGEST_LENGTH bytes, and q must have at least 160 bits and a bit
    // length that fits in 32 bits.
    if (digest.length < DIGEST_LENGTH)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Digest length is too short.");
    if (digest.length > DIGEST_LENGTH)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Digest length is too long.");
    const uint64_t length = q.getCore().bitLength();
    if (length < 160)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "P value is too small.");
    if (length >= 0x100000000ull)
        ORRIN_RAISE(ErrorCode::UNSUPPORTED, "P value is too large.");
    Bytes value(digest);
    if (length == 160)
        return value;
    Sha1Hasher hasher;
    // Each round hashes everything gathered so far and appends the result. E.g. for a 224-bit q,
    // one round gives 40 bytes, which are then cut to 28.
    for (uint64_t n = length / 160; n > 0; --n) {
        uint8_t next[BLOCK];
        hasher.init();
        hasher.update(value.data(), value.length());
        hasher.finish(next, BLOCK);
        value.append(next, BLOCK);
    }
    value.resize(uint32_t(length / 8));
    uint8_t* data = value.wdata();
    // Walking from the last byte down shifts the whole buffer right by one bit, each byte taking
    // the low bit of the byte before it. The top bit becomes 0, and a leading byte left at zero is
    // dropped.
    for (uint32_t i = value.length(); i-- > 0;)
        data[i] = uint8_t((data[i] >> 1) | (i > 0 ? (data[i - 1] << 7) : 0));
    if (data[0] == 0)
        value.erase(0, 1);
    return value;
}

Bytes DhUtil::createSignatureForPop(const cbytes& digest, const BigInt& p, const BigInt& q, const BigInt& g,
                                    const BigInt& x, Randomizer& random)
{
    DsaUtil::checkDigestLength(digest);
    BigInt h;
    h.setUnsignedBeBytes(expandDigestValue(digest, q));
    BigInt r;
    BigInt s;
    DsaUtil::signNumber(h, p, q, g, x, random, r, s);
    DssSigValue value;
    value.setR(r);
    value.setS(s);
    return value.toDer();
}

bool DhUtil::verifySignatureForPop(const cbytes& digest, const cbytes& signature, const BigInt& p, const BigInt& q,
                                   const BigInt& g, const BigInt& y, Randomizer& random)
{
    DsaUtil::checkDigestLength(digest);
    BigInt r;
    BigInt s;
    if (!DsaUtil::decodeSignature(signature, r, s))
        return false;
    // Before the DSA check, p and q must pass Miller-Rabin, q must divide p - 1, and r and s must
    // lie in [2, q - 2]. Any failure returns false rather than raising.
    MillerRabinTester tester;
    if (!tester.test(p.getCore(), random) || !tester.test(q.getCore(), random))
        return false;
    BigIntCore pMinus1(p.getCore());
    pMinus1.subtract(1u);
    if (!pMinus1.mod(q.getCore()).isZero())
        return false;
    BigInt qMinus2(q);
    qMinus2.getCore().subtract(2u);
    if (r.compare(2) < 0 || r.compare(qMinus2) > 0 || s.compare(2) < 0 || s.compare(qMinus2) > 0)
        return false;
    BigInt h;
    h.setUnsignedBeBytes(expandDigestValue(digest, q));
    return DsaUtil::verifyNumber(h, r, s, p, q, g, y);
}

Pkcs8Dh2PrivateKey DhUtil::generateKeyPair(uint32_t bits, Randomizer& random)
{
    Pkcs8Dh2PrivateKey key;
    key.setParams(generateDomainParams(bits, random));
    BigInt limit(key.getParams().getQ());
    // The private value is drawn against q - 2 and drawn again while it is zero.
    limit.getCore().subtract(2u);
    BigInt x;
    DsaUtil::drawNonZero(x, limit, random);
    DhPrivateKey privateKey;
    privateKey.setX(x);
    key.setPrivateKey(privateKey);
    return key;
}

Pkcs8Dh2PrivateKey DhUtil::generateKeyPair(uint32_t bits)
{
    return generateKeyPair(bits, *DsaUtil::secureRandomizer());
}

AlgIdParamsDhDomain DhUtil::generateDomainParams(uint32_t bits, Randomizer& random)
{
    if (bits < MIN_BITS)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Bit length, 512 bits or more are required.");
    if (bits > MAX_BITS)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Bit length, 15360 bits or fewer are allowed.");
    const Sizes sizes(bits);
    MillerRabinTester tester;
    uint8_t seedBytes[SEED_LENGTH];
    BigInt p;
    BigInt q;
    uint32_t tries = 0;
    // A zero try count means findP exhausted every counter for this seed, so a new seed is drawn.
    while (tries == 0) {
        do {
            random.generate(seedBytes, SEED_LENGTH);
            DomainParamSeed seed(seedBytes);
            q = candidateQ(sizes, seed);
        } while (!tester.test(q.getCore(), random));
        // The p search gets a new seed object over the same bytes, because the one used for q is
        // scoped to the inner loop.
        DomainParamSeed seed(seedBytes);
        tries = findP(sizes, seed, q, random, p);
    }
    AlgIdParamsDhDomain params;
    params.setP(p);
    params.setQ(q);
    params.setG(DsaUtil::findGenerator(p, q));
    BigIntCore j(p.getCore());
    j.subtract(1u);
    // j is the cofactor (p - 1) / q, an exact division because p ≡ 1 mod 2q.
    params.setJ(BigInt(j.divide(q.getCore())));
    params.setValidationParms(validationParms(seedBytes, tries));
    return params;
}

} // namespace orrin
