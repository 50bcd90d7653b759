#include "orrin_rsa_util.h"

#include "orrin_pkcs1_util.h"
#include "orrin_prime_generator.h"
#include "orrin_prime_tester.h"
#include "orrin_system.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace orrin {

namespace {

constexpr uint32_t PRIME_CERTAINTY = 95;
constexpr uint32_t DEFAULT_EXPONENT = 65537;
// Below this prime size there are too few primes with both top bits set to
// draw two different ones.
constexpr uint32_t MIN_BITS_FOR_TOP_BITS = 8;

// Admits only candidates whose second-highest bit is set as well as the
// highest: p, q >= 1.5 * 2^(h-1), so p * q >= 2.25 * 2^(2h-2) has 2h bits.
// It runs before the probabilistic tests, so rejected windows cost only
// their sieving.
class TopBitsTester : public PrimeTester {
public:
    bool test(const BigIntCore& n, Randomizer&) override { return n.testBit(n.bitLength() - 2); }
};

uint32_t modulusLength(const BigInt& n)
{
    return n.getByteLength(false);
}

BigInt secureNumber(const cbytes& in)
{
    BigInt x;
    x.setSecure(true);
    x.setUnsignedBeBytes(in);
    return x;
}

// The magnitude left-padded with zeros to k bytes.
Bytes toFixedLength(const BigInt& value, uint32_t k, bool secure)
{
    Bytes out;
    out.setSecure(secure);
    bytes span = out.getWritable(k);
    out.fix(k);
    const uint32_t length = value.getByteLength(false);
    std::fill(span.data, span.data + (k - length), uint8_t(0));
    bytes tail(span.data + (k - length), length);
    value.getUnsignedBeBytes(tail);
    return out;
}

BigInt minusOne(const BigInt& value)
{
    BigInt result(value);
    result.getCore().subtract(1u);
    return result;
}

[[noreturn]] void raiseUnsupported(RsaUtil::PADDING padding)
{
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsuuported padding method. required = %d.", int32_t(padding));
}

Bytes applyPrivateKey(const cbytes& in, const Pkcs1RsaPrivateKey& key)
{
    return RsaUtil::applyPrivateKeyCrt(in, key.getModulus(), key.getPrime1(), key.getPrime2(), key.getExponent1(),
                                       key.getExponent2(), key.getCoefficient());
}

// A prime of `bits` bits whose p - 1 is prime to e.
void drawPrimeFor(BigIntCore& out, uint32_t bits, const BigIntCore& e, Randomizer& random)
{
    BigIntCore gcd;
    gcd.setSecure(true);
    do {
        RsaUtil::generatePrime(out, bits, random, nullptr);
        BigIntCore below(out);
        below.subtract(1u);
        gcd = below.gcd(e);
    } while (!gcd.equals(1));
}

} // namespace

Bytes RsaUtil::applyPublicKey(const cbytes& in, const BigInt& e, const BigInt& n)
{
    const BigInt y = secureNumber(in).modExp(e, n);
    return toFixedLength(y, modulusLength(n), false);
}

Bytes RsaUtil::applyPrivateKeyCrt(const cbytes& in, const BigInt& n, const BigInt& p, const BigInt& q, const BigInt& dP,
                                  const BigInt& dQ, const BigInt& qInv)
{
    const BigInt x = secureNumber(in);
    BigInt m1 = x.modExp(dP, p);
    m1.setSecure(true);
    BigInt m2 = x.modExp(dQ, q);
    m2.setSecure(true);
    // h = (m1 - m2) * qInv mod p, taken non-negative by mod.
    BigInt difference(m1);
    difference.getCore().subtract(m2.getCore());
    BigInt h = difference.multiply(qInv).mod(p);
    h.setSecure(true);
    BigInt m = h.multiply(q);
    m.setSecure(true);
    m.getCore().add(m2.getCore());
    // Only a key whose n is not p * q gets here; its result would not fit
    // in k bytes.
    if (m.compare(n) >= 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Inconsistent RSA private key.");
    }
    return toFixedLength(m, modulusLength(n), true);
}

Bytes RsaUtil::encryptByPublicKey(const cbytes& data, const BigInt& e, const BigInt& n, PADDING padding)
{
    const uint32_t k = modulusLength(n);
    switch (padding) {
    case PKCS1_V15:
        return applyPublicKey(Pkcs1Util::createPaddingType2(k, data), e, n);
    case OAEP:
        return applyPublicKey(Pkcs1Util::createPaddingTypeOaep(k, data, cbytes()), e, n);
    case NONE:
        return applyPublicKey(data, e, n);
    default:
        raiseUnsupported(padding);
    }
}

Bytes RsaUtil::encryptByPrivateKey(const cbytes& data, const Pkcs1RsaPrivateKey& key, PADDING padding)
{
    switch (padding) {
    case PKCS1_V15:
        return applyPrivateKey(Pkcs1Util::createPaddingType1(modulusLength(key.getModulus()), data), key);
    case NONE:
        return applyPrivateKey(data, key);
    default:
        raiseUnsupported(padding);
    }
}

Bytes RsaUtil::decryptByPrivateKey(const cbytes& ciphertext, const Pkcs1RsaPrivateKey& key, PADDING padding)
{
    const Bytes block = applyPrivateKey(ciphertext, key);
    const uint32_t k = block.length();
    bool sound = false;
    Bytes result;
    switch (padding) {
    case PKCS1_V15: {
        cbytes data;
        sound = Pkcs1Util::checkPaddingType2ExceptLeadingZero(&data, block);
        if (sound) {
            result.setSecure(true);
            result.assign(data.data, data.length);
        }
        break;
    }
    case OAEP: {
        // The block without its first byte is the block without all its
        // leading zeros as the check reads it, once that byte is zero; the
        // byte is judged with the rest, without a branch of its own.
        result = Pkcs1Util::checkPaddingTypeOaep(&sound, cbytes(block.data() + 1, k - 1), cbytes(), k);
        sound = sound & (block.data()[0] == 0);
        break;
    }
    case NONE:
        return block;
    default:
        raiseUnsupported(padding);
    }
    if (!sound) {
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Decrypt operation failed: invalid PKCS#1 padding.");
    }
    return result;
}

Bytes RsaUtil::sign(const Asn1Archiver& digestInfo, const Pkcs1RsaPrivateKey& key)
{
    const Bytes der = digestInfo.toDer();
    return applyPrivateKey(Pkcs1Util::createPaddingType1(modulusLength(key.getModulus()), der), key);
}

bool RsaUtil::verify(const Asn1Archiver& digestInfo, const cbytes& signature, const BigInt& e, const BigInt& n)
{
    const uint32_t k = modulusLength(n);
    const Bytes expected = Pkcs1Util::createPaddingType1(k, digestInfo.toDer());
    // A signature of n or more would be another representative of the same
    // value: refusing it keeps signatures from being altered into new valid
    // ones.
    BigInt s;
    s.setUnsignedBeBytes(signature);
    if (s.compare(n) >= 0) {
        return false;
    }
    const Bytes recovered = applyPublicKey(signature, e, n);
    return CRYPTO_memcmp(recovered.data(), expected.data(), k) == 0;
}

Pkcs1RsaPrivateKey RsaUtil::buildPrivateKey(const BigInt& p, const BigInt& q, const BigInt& e)
{
    Pkcs1RsaPrivateKey key;
    key.setPrime1(p);
    key.setPrime2(q);
    key.setPublicExponent(e);
    key.setModulus(p.multiply(q));
    key.setCoefficient(q.modInverse(p));
    const BigInt pMinus1 = minusOne(p);
    const BigInt qMinus1 = minusOne(q);
    BigInt phi = pMinus1.multiply(qMinus1);
    phi.setSecure(true);
    BigInt d = e.modInverse(phi);
    d.setSecure(true);
    key.setPrivateExponent(d);
    key.setExponent1(d.mod(pMinus1));
    key.setExponent2(d.mod(qMinus1));
    return key;
}

Pkcs8RsaPrivateKey RsaUtil::generateKeyPair(uint32_t bits, uint32_t e, Randomizer& random)
{
    const BigIntCore exponent{int64_t(e)};
    checkPublicExponent(exponent);
    const uint32_t half = bits / 2;
    BigIntCore p;
    p.setSecure(true);
    drawPrimeFor(p, half, exponent, random);
    BigIntCore q;
    q.setSecure(true);
    do {
        drawPrimeFor(q, half, exponent, random);
    } while (q.compare(p) == 0);
    if (p.compare(q) < 0) {
        p.swap(q);
    }
    Pkcs8RsaPrivateKey pair;
    pair.setPrivateKey(buildPrivateKey(BigInt(p), BigInt(q), BigInt(exponent)));
    return pair;
}

Pkcs8RsaPrivateKey RsaUtil::generateKeyPair(uint32_t bits)
{
    const smart_ptr<Randomizer> random = System::getSecureRandomizer();
    if (!random) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    return generateKeyPair(bits, DEFAULT_EXPONENT, *random);
}

bool RsaUtil::generatePrime(BigIntCore& out, uint32_t bits, Randomizer& random, Surrender* cancel)
{
    BigIntCore::PrimeGenerator generator;
    if (bits >= MIN_BITS_FOR_TOP_BITS) {
        generator.addTester(smart_ptr<PrimeTester>(smart_ptr<TopBitsTester>::create()));
    }
    out.setSecure(true);
    while (!generator.generate(out, bits, PRIME_CERTAINTY, random, cancel)) {
        if (cancel != nullptr && cancel->isSurrendered()) {
            return false;
        }
    }
    return true;
}

void RsaUtil::checkPublicExponent(const BigIntCore& e)
{
    if (e.isEven() || e.compare(3) < 0) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid RSA public exponent.");
    }
}

} // namespace orrin
