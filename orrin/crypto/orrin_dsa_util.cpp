/*
 * Generates DSA domain parameters and keys, signs and verifies digests, and provides helpers
 * shared with the DH code. Parameter generation rounds the requested size up to a multiple of 64
 * and derives a prime q from a seed. It then tries up to 4096 counters for a prime p with q
 * dividing p - 1, and picks a generator. Signatures are the r and s from signNumber, DER-encoded;
 * verification decodes strictly and checks with verifyNumber.
 */
#include "orrin_dsa_util.h"

#include "orrin_domain_param_seed.h"
#include "orrin_dss_sig_value.h"
#include "orrin_error_codes.h"
#include "orrin_exception.h"
#include "orrin_miller_rabin_tester.h"
#include "orrin_system.h"

#include <cstring>
#include <vector>

namespace orrin {

namespace {

constexpr uint32_t COUNTER_LIMIT = 4096;

// The size of p for a requested size: rounded up to a multiple of 64 and
// checked against the accepted range.
uint32_t roundedLength(uint32_t bits)
{
    // Widening to 64 bits keeps the rounding from wrapping for sizes near 2^32. E.g. 1000 gives
    // 1063 / 64 * 64 = 1024.
    const uint64_t length = (uint64_t(bits) + 63) / 64 * 64;
    if (length < DsaUtil::MIN_BITS)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Bit length, 512 bits or more are required.");
    if (length > DsaUtil::MAX_BITS)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Bit length, 15360 bits or fewer are allowed.");
    return uint32_t(length);
}

// q = SHA-1(SEED) XOR SHA-1(SEED + 1) with its top and bottom bits set.
BigInt candidateQ(DomainParamSeed& seed)
{
    uint8_t u[Sha1Hasher::DIGEST_SIZE];
    uint8_t next[Sha1Hasher::DIGEST_SIZE];
    seed.hashAt(0, u);
    seed.hashAt(1, next);
    for (uint32_t i = 0; i < Sha1Hasher::DIGEST_SIZE; ++i)
        u[i] ^= next[i];
    // Setting the top bit fixes q at exactly 160 bits, and setting the low bit makes it odd.
    u[0] |= 0x80;
    u[Sha1Hasher::DIGEST_SIZE - 1] |= 0x01;
    BigInt q;
    q.setUnsignedBeBytes(u, Sha1Hasher::DIGEST_SIZE);
    return q;
}

// Searches p for the q of the seed over the 4096 counters; false when
// every candidate fails.
bool findP(uint32_t length, DomainParamSeed& seed, const BigInt& q, Randomizer& random, BigInt& p)
{
    // E.g. for length 1024, n = 6, so each candidate is built from 7 SHA-1 blocks, 140 bytes.
    const uint32_t n = (length - 1) / 160;
    std::vector<uint8_t> w(size_t(n + 1) * Sha1Hasher::DIGEST_SIZE);
    BigIntCore twoQ(q.getCore());
    twoQ.shiftLeft(1);
    MillerRabinTester tester;
    // candidateQ uses offsets 0 and 1, so p starts at 2, and each counter moves past the n + 1
    // offsets it read.
    uint64_t offset = 2;
    for (uint32_t counter = 0; counter < COUNTER_LIMIT; ++counter) {
        // V_k weighs 2^(160k), so V_0 ends the big-endian buffer.
        for (uint32_t k = 0; k <= n; ++k)
            seed.hashAt(offset + k, w.data() + size_t(n - k) * Sha1Hasher::DIGEST_SIZE);
        offset += n + 1;
        BigIntCore& x = p.getCore();
        x.setUnsignedBeBytes(w.data(), uint32_t(w.size()));
        // Truncating to length - 1 bits and setting bit length - 1 gives exactly length bits
        // before the reduction.
        x.truncateBits(length - 1);
        x.setBit(length - 1);
        // x - (x mod 2q) + 1 is 1 mod 2q, so q divides p - 1. A result that lost its top bit is
        // skipped by the length check.
        x.subtract(x.mod(twoQ));
        x.add(1u);
        if (x.bitLength() == length && tester.test(x, random))
            return true;
    }
    return false;
}

// One seeded attempt: q from the seed (fresh seeds while q is composite),
// then p; false when no p was found for the final seed.
bool generateFromSeed(uint32_t length, const uint8_t* firstSeed, Randomizer& random, AlgIdParamsDss& params)
{
    DomainParamSeed seed(firstSeed);
    MillerRabinTester tester;
    BigInt q = candidateQ(seed);
    // A composite q replaces the seed with random bytes, so the seed finally used can differ from
    // the one passed in.
    while (!tester.test(q.getCore(), random)) {
        uint8_t fresh[DsaUtil::SEED_LENGTH];
        random.generate(fresh, sizeof(fresh));
        seed = DomainParamSeed(fresh);
        q = candidateQ(seed);
    }
    BigInt p;
    if (!findP(length, seed, q, random, p))
        return false;
    params.setP(p);
    params.setQ(q);
    params.setG(DsaUtil::findGenerator(p, q));
    return true;
}

} // namespace

AlgIdParamsDss DsaUtil::generateParams(uint32_t bits, const uint8_t* seed, Randomizer& random)
{
    if (seed == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const uint32_t length = roundedLength(bits);
    AlgIdParamsDss params;
    // With a seed from the caller only one p search is made, and exhausting its counters raises
    // NOT_FOUND.
    if (!generateFromSeed(length, seed, random, params))
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "DSA parameters generation error.");
    return params;
}

AlgIdParamsDss DsaUtil::generateParams(uint32_t bits, Randomizer& random)
{
    const uint32_t length = roundedLength(bits);
    AlgIdParamsDss params;
    uint8_t seed[SEED_LENGTH];
    // Without a seed, a failed search is retried with new random seeds until one succeeds.
    do {
        random.generate(seed, sizeof(seed));
    } while (!generateFromSeed(length, seed, random, params));
    return params;
}

Bytes DsaUtil::createSignature(const cbytes& digest, const BigInt& p, const BigInt& q, const BigInt& g, const BigInt& x,
                               Randomizer& random)
{
    checkDigestLength(digest);
    BigInt h;
    h.setUnsignedBeBytes(digest);
    BigInt r;
    BigInt s;
    signNumber(h, p, q, g, x, random, r, s);
    DssSigValue value;
    value.setR(r);
    value.setS(s);
    return value.toDer();
}

bool DsaUtil::verifySignature(const cbytes& digest, const cbytes& signature, const BigInt& p, const BigInt& q,
                              const BigInt& g, const BigInt& y)
{
    checkDigestLength(digest);
    BigInt r;
    BigInt s;
    if (!decodeSignature(signature, r, s))
        return false;
    BigInt h;
    h.setUnsignedBeBytes(digest);
    return verifyNumber(h, r, s, p, q, g, y);
}

bool DsaUtil::decodeSignature(const cbytes& signature, BigInt& r, BigInt& s)
{
    DssSigValue value;
    try {
        // A recoverable parse error means a bad signature, reported as false rather than raised to
        // the caller.
        value.fromBer(signature);
    } catch (const recoverable_application_error_exception&) {
        return false;
    }
    // DER has one encoding per value: bytes that decode but differ from it
    // were written in some other form.
    if (!(value.toDer() == signature))
        return false;
    r = value.getR();
    s = value.getS();
    return true;
}

Pkcs8DsaPrivateKey DsaUtil::generateKeyPair(uint32_t bits, Randomizer& random)
{
    Pkcs8DsaPrivateKey key;
    key.setParams(generateParams(bits, random));
    BigInt x;
    // x is drawn against q and drawn again while it is zero.
    drawNonZero(x, key.getParams().getQ(), random);
    DsaPrivateKey privateKey;
    privateKey.setX(x);
    key.setPrivateKey(privateKey);
    return key;
}

Pkcs8DsaPrivateKey DsaUtil::generateKeyPair(uint32_t bits)
{
    return generateKeyPair(bits, *secureRandomizer());
}

smart_ptr<Randomizer> DsaUtil::secureRandomizer()
{
    smart_ptr<Randomizer> random = System::getSecureRandomizer();
    // Raises ILLEGAL_STATE rather than returning a null randomizer, since callers dereference the
    // result.
    if (random.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    return random;
}

void DsaUtil::checkDigestLength(const cbytes& digest)
{
    // Only a digest of exactly DIGEST_LENGTH bytes passes. Shorter and longer ones raise
    // INVALID_ARGUMENT with different messages.
    if (digest.length < DIGEST_LENGTH)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Digest length too short.");
    if (digest.length > DIGEST_LENGTH)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Digest length too long.");
}

void DsaUtil::drawNonZero(BigInt& out, const BigInt& limit, Randomizer& random)
{
    // The flag is set before drawing, so it covers every value drawn, including rejected zeros.
    out.setSecure(true);
    do {
        out.getCore().randRange(limit.getCore(), random);
    } while (out.getCore().isZero());
}

void DsaUtil::signNumber(const BigInt& h, const BigInt& p, const BigInt& q, const BigInt& g, const BigInt& x,
                         Randomizer& random, BigInt& r, BigInt& s)
{
    BigInt k;
    // Computes r = (g^k mod p) mod q and s = k^-1 (h + x r) mod q. A zero r or s discards k and
    // draws a new one. Intermediates derived from k and x are flagged with setSecure.
    for (;;) {
        drawNonZero(k, q, random);
        r = g.modExp(k, p).mod(q);
        if (r.getCore().isZero())
            continue;
        BigInt kInverse = k.modInverse(q);
        kInverse.setSecure(true);
        BigInt t = x.multiply(r);
        t.setSecure(true);
        t.getCore().add(h.getCore());
        t = t.mod(q);
        t.setSecure(true);
        s = t.multiply(kInverse).mod(q);
        if (!s.getCore().isZero())
            return;
    }
}

bool DsaUtil::verifyNumber(const BigInt& h, const BigInt& r, const BigInt& s, const BigInt& p, const BigInt& q,
                           const BigInt& g, const BigInt& y)
{
    // r and s must lie in [1, q - 1]. Then w = s^-1, u1 = h w and u2 = r w, all mod q, and the
    // signature holds when (g^u1 y^u2 mod p) mod q equals r.
    if (r.compare(1) < 0 || r.compare(q) >= 0 || s.compare(1) < 0 || s.compare(q) >= 0)
        return false;
    const BigInt w = s.modInverse(q);
    const BigInt u1 = h.multiply(w).mod(q);
    const BigInt u2 = r.multiply(w).mod(q);
    const BigInt v = g.modExp(u1, p).multiply(y.modExp(u2, p)).mod(p).mod(q);
    return v.compare(r) == 0;
}

BigInt DsaUtil::findGenerator(const BigInt& p, const BigInt& q)
{
    BigIntCore e(p.getCore());
    e.subtract(1u);
    // e = (p - 1) / q. Each h from 2 upward is raised to e mod p, and the first result other than
    // 1 is returned; when q is prime and divides p - 1, that result has order q.
    e = e.divide(q.getCore());
    for (uint32_t h = 2;; ++h) {
        BigInt g = BigInt(h).modExp(e, p);
        if (g.compare(1) != 0)
            return g;
    }
}

} // namespace orrin
