// The Diffie-Hellman proof-of-possession objects: DhPopSigner,
// DhPopHashedSigner and DhPopVerifier over DhUtil's signature, and the
// X9.42 key pairs they sign with, judged by python.

#include "orrin_dh_pop_hashed_signer.h"
#include "orrin_dh_pop_signer.h"
#include "orrin_dh_pop_verifier.h"
#include "orrin_dh_util.h"

#include "dsa_dh_test_support.h"
#include "expect_raise.h"
#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_dsa_util.h"
#include "orrin_dss_sig_value.h"
#include "orrin_error_codes.h"
#include "orrin_prime_generator.h"
#include "orrin_secure_randomizer.h"
#include "orrin_sha1_hasher.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using crypto_test::Data;
using crypto_test::hex;
using dsa_dh_test::difference;
using dsa_dh_test::hexOf;
using orrin::BigInt;
using orrin::Bytes;
using orrin::cbytes;
using orrin::DhUtil;
using test_support::expectRaise;

// The 512-bit key pair is generated on first use and shared by every test, so the prime search
// runs once per test binary.
const orrin::Pkcs8Dh2PrivateKey& ourKey()
{
    static const orrin::Pkcs8Dh2PrivateKey key = DhUtil::generateKeyPair(512);
    return key;
}

// Rebuilds the public half from the private key's SPKI encoding, which is the form a verifier is
// given.
orrin::Dh2SubjectPublicKeyInfo publicHalf(const orrin::Pkcs8Dh2PrivateKey& key)
{
    return orrin::Dh2SubjectPublicKeyInfo(key.toSpki());
}

// Follows the order the signer needs: setKey, init, update, then finish, which returns the DER
// signature over the fed message.
Bytes sign(const Data& message)
{
    orrin::DhPopSigner signer;
    signer.setKey(ourKey());
    signer.init();
    signer.update(message.data(), uint32_t(message.size()));
    return signer.finish();
}

// Same order as sign. verify compares the signature against everything fed through update.
bool verify(const orrin::Dh2SubjectPublicKeyInfo& key, const Data& message, const Bytes& signature)
{
    orrin::DhPopVerifier verifier;
    verifier.setKey(key);
    verifier.init();
    verifier.update(message.data(), uint32_t(message.size()));
    return verifier.verify(signature);
}

Bytes sha1(const Data& message)
{
    orrin::Sha1Hasher hasher;
    return hasher.computeToBytes(message.data(), uint32_t(message.size()));
}

// DER-encodes r and s as a DssSigValue, so tests can hand the verifier chosen values in the
// accepted encoding.
Bytes sigValue(const BigInt& r, const BigInt& s)
{
    orrin::DssSigValue value;
    value.setR(r);
    value.setS(s);
    return value.toDer();
}

TEST(DhPopSigner, KeyPairHasItsShape)
{
    const orrin::Pkcs8Dh2PrivateKey& key = ourKey();
    const BigInt& q = key.getParams().getQ();
    EXPECT_EQ(512u, key.getParams().getP().getCore().bitLength());
    const BigInt& x = key.getPrivateKey().getX();
    // The private exponent is expected to be held in secure storage, not only to have the right
    // value.
    EXPECT_TRUE(x.getCore().isSecure());
    // x must lie in [1, q - 3]; both ends are checked with compare.
    EXPECT_GE(x.compare(1), 0);
    EXPECT_LE(x.compare(difference(q, 3)), 0);
    EXPECT_EQ(orrin::AlgId::DH_PUBLIC_NUMBER, key.toPkcs8().getPrivateKeyAlgorithm().getAlg());
}

TEST(DhPopSigner, SignaturesVerifyAndForgeriesDoNot)
{
    const orrin::Dh2SubjectPublicKeyInfo key = publicHalf(ourKey());
    Data message = crypto_test::randomData(77);
    const Bytes signature = sign(message);
    EXPECT_TRUE(verify(key, message, signature));

    // The hashed signer is given the SHA-1 digest instead of the message. Its signature verifies
    // against the message, so both signers hash in the same way.
    orrin::DhPopHashedSigner hashed;
    hashed.setKey(ourKey());
    hashed.init();
    hashed.update(sha1(message));
    const Bytes hashedSignature = hashed.finish();
    EXPECT_TRUE(verify(key, message, hashedSignature));
    orrin::DhPopVerifier verifier;
    verifier.setKey(key);
    // The two-argument verify checks a precomputed digest without init or update.
    EXPECT_TRUE(verifier.verify(sha1(message), hashedSignature));
    // A 19-byte digest makes this verify return false rather than raise.
    EXPECT_FALSE(verifier.verify(cbytes(sha1(message).data(), 19), hashedSignature));

    const orrin::DssSigValue value(signature);
    const BigInt& q = key.getParams().getQ();
    // Each row keeps one half of the real signature and puts the other at or beyond an end of the
    // range. The ends themselves, 1 and q - 1, are refused too, so only 1 < r, s < q - 1 can
    // verify.
    const struct {
        const char* what;
        BigInt r;
        BigInt s;
    } ranges[] = {
        {"r = 1", BigInt(1), value.getS()}, {"r = q - 1", difference(q, 1), value.getS()},
        {"s = 1", value.getR(), BigInt(1)}, {"s = q - 1", value.getR(), difference(q, 1)},
        {"r = q", q, value.getS()},
    };
    for (const auto& c : ranges)
        EXPECT_FALSE(verify(key, message, sigValue(c.r, c.s))) << c.what;

    // Flipping one bit of byte 3 is enough to make the original signature fail.
    message[3] ^= 0x10;
    EXPECT_FALSE(verify(key, message, signature));
}

// Only the DER form of a proof of possession verifies; other ways of
// writing r and s give false rather than an error.
TEST(DhPopSigner, OnlyTheDerFormVerifies)
{
    const Data message = crypto_test::randomData(40);
    orrin::DhPopVerifier verifier;
    verifier.setKey(publicHalf(ourKey()));
    // Each form's der flag is the expected result, both for a full verify over the message and for
    // the digest form on a verifier whose key was set once.
    for (const dsa_dh_test::SignatureForm& form : dsa_dh_test::signatureForms(sign(message))) {
        EXPECT_EQ(form.der, verify(publicHalf(ourKey()), message, form.bytes)) << form.what;
        EXPECT_EQ(form.der, verifier.verify(sha1(message), form.bytes)) << form.what;
    }
}

// Domain parameters that fail their checks make every signature fail.
TEST(DhPopSigner, BrokenDomainParametersFailVerification)
{
    const orrin::Pkcs8Dh2PrivateKey& key = ourKey();
    const Data message = crypto_test::randomData(20);
    const orrin::DssSigValue value(sign(message));
    const orrin::AlgIdParamsDhDomain& params = key.getParams();
    const BigInt y = publicHalf(key).getPublicKey().getY();
    const BigInt& p = params.getP();
    const BigInt& q = params.getQ();
    // A prime of 480 bits other than q: it does not divide p - 1.
    orrin::SecureRandomizer random;
    BigInt otherQ;
    orrin::BigIntCore::PrimeGenerator::generatePrime(otherQ.getCore(), 480, 100, random);
    // Composites that still pass the division test: 2q divides p - 1 (p - 1
    // is even), and k (p - 1) + 1 with a small factor keeps q | p' - 1.
    const BigInt twoQ = dsa_dh_test::sum(q, q);
    // Trial division by a few small primes; any hit proves the candidate composite.
    const auto hasSmallFactor = [](const BigInt& n) {
        for (uint32_t d : {3u, 5u, 7u, 11u, 13u})
            if (n.getCore().modWord(d) == 0)
                return true;
        return false;
    };
    BigInt compositeP;
    for (uint32_t k = 2; k < 1000 && !hasSmallFactor(compositeP); ++k)
        compositeP = dsa_dh_test::sum(difference(p, 1).multiply(BigInt(k)), 1);
    ASSERT_TRUE(hasSmallFactor(compositeP));
    const struct {
        const char* what;
        BigInt p;
        BigInt q;
    } cases[] = {
        {"q not dividing p - 1", p, otherQ},
        {"composite q", p, twoQ},
        {"composite p", compositeP, q},
    };
    const Bytes digest = sha1(message);
    const Bytes signature = sigValue(value.getR(), value.getS());
    // The genuine parameters verify first, so each false below comes from its broken parameter
    // alone.
    EXPECT_TRUE(DhUtil::verifySignatureForPop(digest, signature, p, q, params.getG(), y, random));
    for (const auto& c : cases)
        EXPECT_FALSE(DhUtil::verifySignatureForPop(digest, signature, c.p, c.q, params.getG(), y, random)) << c.what;
}

TEST(DhPopSigner, DigestLengthsAreChecked)
{
    const orrin::Pkcs8Dh2PrivateKey& key = ourKey();
    const orrin::AlgIdParamsDhDomain& params = key.getParams();
    const Data digest(21, 0x11);
    orrin::SecureRandomizer random;
    // Creating a signature rejects a 19-byte digest and verifying rejects a 21-byte one, so only
    // the 20 bytes of SHA-1 pass both checks.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length too short.", [&] {
        DhUtil::createSignatureForPop(cbytes(digest.data(), 19), params.getP(), params.getQ(), params.getG(),
                                      key.getPrivateKey().getX(), random);
    });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length too long.", [&] {
        DhUtil::verifySignatureForPop(cbytes(digest.data(), 21), sign(digest), params.getP(), params.getQ(),
                                      params.getG(), BigInt(2), random);
    });
    orrin::DhPopHashedSigner hashed;
    hashed.setKey(key);
    hashed.init();
    // update accepts 16 bytes; the length is only checked in finish, and the message reports it.
    hashed.update(digest.data(), 16);
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Bad digest length: 16.", [&] { hashed.finish(); });
    orrin::DhPopSigner signer;
    // A null pointer with a non-zero length is refused at update, even on a signer with no key and
    // no init.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { signer.update(nullptr, 2); });
}

// python checks the signature equation over the stretched digest on its
// own arithmetic.
TEST(DhPopSigner, PythonAcceptsTheSignatureEquation)
{
    REQUIRE_PYTHON();
    const orrin::Dh2SubjectPublicKeyInfo key = publicHalf(ourKey());
    const orrin::AlgIdParamsDhDomain& params = key.getParams();
    // The first line holds p, q, g and y in hex. Each later line holds a digest with its r and s,
    // in the order the program reads them.
    std::ostringstream input;
    input << hexOf(params.getP()) << ' ' << hexOf(params.getQ()) << ' ' << hexOf(params.getG()) << ' '
          << hexOf(key.getPublicKey().getY()) << '\n';
    for (int i = 0; i < 3; ++i) {
        const Data message = crypto_test::randomData(50);
        const orrin::DssSigValue value(sign(message));
        input << hex(sha1(message)) << ' ' << hexOf(value.getR()) << ' ' << hexOf(value.getS()) << '\n';
    }
    // The program stretches the digest by appending SHA-1 of the whole value L // 160 times, keeps
    // L / 8 bytes and shifts right by one bit. For example, L = 160 gives 40 bytes, cut back to
    // 20. It then runs the DSA check with w = s^-1 mod q under the same strict range on r and s.
    const std::string program = R"(import sys, hashlib
p, q, g, y = (int(v, 16) for v in sys.stdin.readline().split())
L = q.bit_length()
for line in sys.stdin:
    digest, r, s = line.split()
    value, r, s = bytes.fromhex(digest), int(r, 16), int(s, 16)
    for _ in range(L // 160):
        value += hashlib.sha1(value).digest()
    h = int.from_bytes(value[:L // 8], 'big') >> 1
    w = pow(s, -1, q)
    v = pow(g, h * w % q, p) * pow(y, r * w % q, p) % p % q
    print('ok' if 1 < r < q - 1 and 1 < s < q - 1 and v == r else 'bad')
)";
    // Python prints one line per signature, and all three must read ok.
    EXPECT_EQ(std::vector<std::string>(3, "ok"), dsa_dh_test::python(program, input.str()));
}

// The exported key pair works in a Diffie-Hellman exchange with python's
// cryptography module: both sides reach the same secret.
TEST(DhPopSigner, KeyPairAgreesWithPythonCryptography)
{
    REQUIRE_PYTHON();
    const orrin::Pkcs8Dh2PrivateKey& key = ourKey();
    const orrin::AlgIdParamsDhDomain& params = key.getParams();
    std::ostringstream input;
    // This order is p, g, q, y, unlike the previous test, because it must match the program's
    // unpacking.
    input << hexOf(params.getP()) << ' ' << hexOf(params.getG()) << ' ' << hexOf(params.getQ()) << ' '
          << hexOf(publicHalf(key).getPublicKey().getY()) << '\n';
    // Python picks its own x in [1, q - 1] and prints its public value and then the shared secret
    // it derived from our y.
    const std::string program = R"(import secrets, sys
from cryptography.hazmat.primitives.asymmetric import dh
p, g, q, y = (int(v, 16) for v in sys.stdin.readline().split())
numbers = dh.DHParameterNumbers(p, g, q)
x = secrets.randbelow(q - 1) + 1
own = dh.DHPrivateNumbers(x, dh.DHPublicNumbers(pow(g, x, p), numbers)).private_key()
peer = dh.DHPublicNumbers(y, numbers).public_key()
print('%x' % own.public_key().public_numbers().y)
print(own.exchange(peer).hex())
)";
    const std::vector<std::string> out = dsa_dh_test::python(program, input.str());
    ASSERT_EQ(2u, out.size());
    const BigInt theirY = dsa_dh_test::bigFromHex(out[0]);
    // Our side of the exchange: their y raised to our x, mod p.
    const BigInt shared = theirY.modExp(key.getPrivateKey().getX(), params.getP());
    Bytes padded = shared.toUnsignedBeBytes();
    // toUnsignedBeBytes drops leading zero bytes. Padding it on the left to p's byte length lets
    // it match Python's hex even when the secret starts with zero bytes.
    Data bytes(params.getP().getByteLength(false) - padded.length(), 0);
    bytes.insert(bytes.end(), padded.data(), padded.data() + padded.length());
    EXPECT_EQ(out[1], hex(bytes));
}

} // namespace
