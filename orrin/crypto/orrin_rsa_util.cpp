#include "orrin_rsa_util.h"

#include "orrin_const_time_util.h"
#include "orrin_pkcs1_util.h"
#include "orrin_prime_generator.h"
#include "orrin_prime_tester.h"
#include "orrin_rsa_blinding.h"
#include "orrin_system.h"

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

// The one failure of a private-key operation and of decryption, whatever
// went wrong: a caller, who may be an attacker feeding ciphertexts, learns
// no more than that the operation failed.
const char* const OPERATION_FAILED = "Decrypt operation failed: invalid PKCS#1 padding.";
// The same for a signature, which decrypts nothing and has no padding to
// check: its failure says what did fail.
const char* const SIGN_FAILED = "Sign operation failed.";

[[noreturn]] void raiseFailure(const char* failure)
{
    ORRIN_RAISE(ErrorCode::MALFORMED_DATA, failure);
}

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

BigInt secureProduct(const BigInt& a, const BigInt& b, const BigInt& n)
{
    BigInt product = a.multiply(b);
    product.setSecure(true);
    BigInt reduced = product.mod(n);
    reduced.setSecure(true);
    return reduced;
}

// x^d mod n by the Chinese remainder theorem (Garner's form): x^dP mod p
// and x^dQ mod q, computed side by side, joined through qInv.
BigInt crt(const BigInt& x, const Pkcs1RsaPrivateKey& key)
{
    const BigInt& p = key.getPrime1();
    const BigInt& q = key.getPrime2();
    BigInt m1;
    m1.setSecure(true);
    BigInt m2;
    m2.setSecure(true);
    BigIntCore::modExpPair(m1.getCore(), x.getCore(), key.getExponent1().getCore(), p.getCore(), m2.getCore(),
                           x.getCore(), key.getExponent2().getCore(), q.getCore());
    // h = (m1 - m2) * qInv mod p, taken non-negative by mod.
    BigInt difference(m1);
    difference.getCore().subtract(m2.getCore());
    BigInt h = secureProduct(difference, key.getCoefficient(), p);
    BigInt m = h.multiply(q);
    m.setSecure(true);
    m.getCore().add(m2.getCore());
    return m;
}

// Whether s^e = x mod n. Checked modulo p and modulo q, both at once (a
// short public exponent takes a few products of half the size), which is
// the same once n = p * q with p and q coprime; q * qInv = 1 mod p shows
// the latter.
bool raisesBack(const BigInt& s, const BigInt& x, const Pkcs1RsaPrivateKey& key)
{
    const BigInt& p = key.getPrime1();
    const BigInt& q = key.getPrime2();
    const BigInt& e = key.getPublicExponent();
    if (p.multiply(q).compare(key.getModulus()) != 0 || secureProduct(q, key.getCoefficient(), p).compare(1) != 0) {
        return false;
    }
    BigInt modP;
    modP.setSecure(true);
    BigInt modQ;
    modQ.setSecure(true);
    BigIntCore::modExpPair(modP.getCore(), s.getCore(), e.getCore(), p.getCore(), modQ.getCore(), s.getCore(),
                           e.getCore(), q.getCore());
    return modP.compare(x.mod(p)) == 0 && modQ.compare(x.mod(q)) == 0;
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

// in^d mod n as applyPrivateKeyCrt describes it; every failure raises
// `failure`.
Bytes privateOperation(const cbytes& in, const Pkcs1RsaPrivateKey& key, const char* failure)
{
    const BigInt& n = key.getModulus();
    const BigInt& e = key.getPublicExponent();
    const uint32_t k = modulusLength(n);
    // Another representative of the same value would give the same result:
    // only the one below n is taken, in at most k bytes.
    if (in.length > k) {
        raiseFailure(failure);
    }
    const BigInt x = secureNumber(in);
    if (x.compare(n) >= 0) {
        raiseFailure(failure);
    }
    BigInt vi;
    BigInt vf;
    smart_ptr<ModularProducts> products;
    if (!RsaBlinding::take(n, e, vi, vf, &products)) {
        raiseFailure(failure);
    }
    // (x * r^e)^d = x^d * r: the exponentiations never see x itself. The
    // result of the halves is below p * q, which the check below shows to
    // be n.
    BigInt blinded;
    products->product(blinded.getCore(), x.getCore(), vi.getCore());
    const BigInt joined = crt(blinded, key);
    if (joined.compare(n) >= 0) {
        raiseFailure(failure);
    }
    BigInt s;
    products->product(s.getCore(), joined.getCore(), vf.getCore());
    // A fault in one half of the CRT (a flipped bit, a wrong dP or dQ) would
    // give a result whose difference from the true one shares a prime with
    // n: such a result must never leave. The same check refuses a key whose
    // parts do not belong together.
    if (!raisesBack(s, x, key)) {
        raiseFailure(failure);
    }
    return toFixedLength(s, k, true);
}

} // namespace

Bytes RsaUtil::applyPublicKey(const cbytes& in, const BigInt& e, const BigInt& n)
{
    const BigInt y = secureNumber(in).modExp(e, n);
    return toFixedLength(y, modulusLength(n), false);
}

Bytes RsaUtil::applyPrivateKeyCrt(const cbytes& in, const Pkcs1RsaPrivateKey& key)
{
    return privateOperation(in, key, OPERATION_FAILED);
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
        return privateOperation(Pkcs1Util::createPaddingType1(modulusLength(key.getModulus()), data), key,
                                SIGN_FAILED);
    case NONE:
        return privateOperation(data, key, SIGN_FAILED);
    default:
        raiseUnsupported(padding);
    }
}

Bytes RsaUtil::decryptByPrivateKey(const cbytes& ciphertext, const Pkcs1RsaPrivateKey& key, PADDING padding)
{
    const Bytes block = applyPrivateKeyCrt(ciphertext, key);
    bool sound = false;
    Bytes result;
    switch (padding) {
    case PKCS1_V15: {
        cbytes data;
        sound = Pkcs1Util::checkPaddingType2(&data, block);
        if (sound) {
            result.setSecure(true);
            result.assign(data.data, data.length);
        }
        break;
    }
    case OAEP:
        result = Pkcs1Util::checkPaddingTypeOaep(&sound, block, cbytes());
        break;
    case NONE:
        return block;
    default:
        raiseUnsupported(padding);
    }
    if (!sound) {
        raiseFailure(OPERATION_FAILED);
    }
    return result;
}

Bytes RsaUtil::sign(const Asn1Archiver& digestInfo, const Pkcs1RsaPrivateKey& key)
{
    const Bytes der = digestInfo.toDer();
    return privateOperation(Pkcs1Util::createPaddingType1(modulusLength(key.getModulus()), der), key, SIGN_FAILED);
}

bool RsaUtil::verify(const Asn1Archiver& digestInfo, const cbytes& signature, const BigInt& e, const BigInt& n)
{
    const uint32_t k = modulusLength(n);
    const Bytes expected = Pkcs1Util::createPaddingType1(k, digestInfo.toDer());
    // A signature of n or more, or one with other leading zero bytes, would
    // be another representative of the same value: refusing them keeps
    // signatures from being altered into new valid ones.
    if (signature.length != k) {
        return false;
    }
    BigInt s;
    s.setUnsignedBeBytes(signature);
    if (s.compare(n) >= 0) {
        return false;
    }
    const Bytes recovered = applyPublicKey(signature, e, n);
    return ConstTimeUtil::equals(recovered.data(), expected.data(), k);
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
