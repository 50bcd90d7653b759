/*
 * Tests DsaUtil's number-level DSA functions: parameter generation from a seed or at random,
 * signing and verifying with the numbers h, r and s, range and digest-length checks, and drawing a
 * fresh k. Known-answer tests rebuild a published 512-bit example from its seed and sign it
 * through a scripted randomizer that hands the signer the example's k. The same randomizer also
 * forces the rare case where s comes out zero. A set made once by params1024 is checked for its
 * shape, judged by openssl, and used to exchange signatures with python's cryptography module in
 * both directions.
 */
#include "orrin_dsa_util.h"

#include "dsa_dh_test_support.h"
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_secure_randomizer.h"
#include "orrin_sha1_hasher.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using crypto_test::Data;
using crypto_test::hex;
using crypto_test::unhex;
using dsa_dh_test::bigFromHex;
using dsa_dh_test::difference;
using dsa_dh_test::hexOf;
using dsa_dh_test::sum;
using orrin::BigInt;
using orrin::DsaUtil;
using test_support::expectRaise;

// The worked example of FIPS 186-2 appendix 5 (512-bit p).
const char* const EXAMPLE_SEED = "d5014e4b60ef2ba8b6211b4062ba3224e0427dd3";
const char* const EXAMPLE_P = "8df2a494492276aa3d25759bb06869cbeac0d83afb8d0cf7cbb8324f0d7882e5"
                              "d0762fc5b7210eafc2e9adac32ab7aac49693dfbf83724c2ec0736ee31c80291";
const char* const EXAMPLE_Q = "c773218c737ec8ee993b4f2ded30f48edace915f";
const char* const EXAMPLE_G = "626d027839ea0a13413163a55b4cb500299d5522956cefcb3bff10f399ce2c2e"
                              "71cb9de5fa24babf58e5b79521925c9cc42e9f6f464b088cc572af53e6d78802";
const char* const EXAMPLE_X = "2070b3223dba372fde1c0ffc7b2e3b498b260614";
const char* const EXAMPLE_K = "358dad571462710f50e254cf1a376b2bdeaadfbf";
const char* const EXAMPLE_R = "8bac1ab66410435cb7181f95b16ab97c92b341c0";
const char* const EXAMPLE_S = "41e2345f1f56df2458f426d155b4ba2db6dcd8c8";

// y's initializer uses g, x and p, which are declared before it, so they are built first; y is the
// public key g^x mod p.
struct Example {
    BigInt p = bigFromHex(EXAMPLE_P);
    BigInt q = bigFromHex(EXAMPLE_Q);
    BigInt g = bigFromHex(EXAMPLE_G);
    BigInt x = bigFromHex(EXAMPLE_X);
    BigInt y = g.modExp(x, p);
};

// Reads the SHA-1 digest of the message as an unsigned big-endian number, the h that signNumber
// and verifyNumber take.
BigInt sha1Number(const std::string& message)
{
    orrin::Sha1Hasher hasher;
    const orrin::Bytes digest =
        hasher.computeToBytes(reinterpret_cast<const uint8_t*>(message.data()), uint32_t(message.size()));
    BigInt h;
    h.setUnsignedBeBytes(digest);
    return h;
}

// One set of 1024-bit parameters for the tests that need a realistic size.
const orrin::AlgIdParamsDss& params1024()
{
    // The set is made once from a 1000-bit request. GeneratedParametersHaveTheirShape expects it
    // to come out with a 1024-bit p and a 160-bit q.
    static const orrin::AlgIdParamsDss params = [] {
        orrin::SecureRandomizer random;
        return DsaUtil::generateParams(1000, random);
    }();
    return params;
}

TEST(DsaUtil, SeededParametersReproduceThePublishedExample)
{
    orrin::SecureRandomizer random;
    const Data seed = unhex(EXAMPLE_SEED);
    // Even with a real randomizer, p, q and g must all match the example, so all three follow from
    // the seed.
    const orrin::AlgIdParamsDss params = DsaUtil::generateParams(512, seed.data(), random);
    EXPECT_EQ(EXAMPLE_P, hexOf(params.getP()));
    EXPECT_EQ(EXAMPLE_Q, hexOf(params.getQ()));
    EXPECT_EQ(EXAMPLE_G, hexOf(params.getG()));
}

TEST(DsaUtil, SignsThePublishedExampleWithItsK)
{
    const Example e;
    // The script makes the signer's draw of k return the example's k, so r and s are reproducible.
    dsa_dh_test::ScriptedRandomizer random(dsa_dh_test::randRangeScript(EXAMPLE_K, 5));
    BigInt r;
    BigInt s;
    const BigInt h = sha1Number("abc");
    DsaUtil::signNumber(h, e.p, e.q, e.g, e.x, random, r, s);
    EXPECT_EQ(EXAMPLE_R, hexOf(r));
    EXPECT_EQ(EXAMPLE_S, hexOf(s));
    EXPECT_TRUE(DsaUtil::verifyNumber(h, r, s, e.p, e.q, e.g, e.y));
    // Changing one letter of the message changes h, and the same r and s must then fail.
    EXPECT_FALSE(DsaUtil::verifyNumber(sha1Number("abd"), r, s, e.p, e.q, e.g, e.y));
}

// A k that makes s zero would sign nothing (and reveal x): the signer must
// draw another k instead of returning it.
TEST(DsaUtil, DrawsANewKWhenSComesOutZero)
{
    const Example e;
    const BigInt firstK = bigFromHex(EXAMPLE_K);
    // r1 is the r that the first k gives.
    const BigInt r1 = e.g.modExp(firstK, e.p).mod(e.q);
    // h = -x r mod q makes s = (h + x r) / k vanish for the first k.
    const BigInt h = difference(e.q, e.x.multiply(r1).mod(e.q));
    const char* const secondK = "0102030405060708090a0b0c0d0e0f1011121314";
    // Two scripts run back to back: first the k that gives s = 0, then a second k that the signer
    // must move on to.
    Data script = dsa_dh_test::randRangeScript(EXAMPLE_K, 5);
    const Data more = dsa_dh_test::randRangeScript(secondK, 5);
    script.insert(script.end(), more.begin(), more.end());
    dsa_dh_test::ScriptedRandomizer random(script);
    BigInt r;
    BigInt s;
    DsaUtil::signNumber(h, e.p, e.q, e.g, e.x, random, r, s);
    // r must come from the second k, which shows the first draw was discarded rather than
    // returned.
    EXPECT_EQ(hexOf(e.g.modExp(bigFromHex(secondK), e.p).mod(e.q)), hexOf(r));
    EXPECT_NE(0, s.compare(0));
    EXPECT_TRUE(DsaUtil::verifyNumber(h, r, s, e.p, e.q, e.g, e.y));
}

TEST(DsaUtil, RejectsROrSOutsideTheOpenRangeBelowQ)
{
    const Example e;
    dsa_dh_test::ScriptedRandomizer random(dsa_dh_test::randRangeScript(EXAMPLE_K, 5));
    const BigInt h = sha1Number("abc");
    BigInt r;
    BigInt s;
    DsaUtil::signNumber(h, e.p, e.q, e.g, e.x, random, r, s);
    const BigInt zero(0);
    // Zero, q itself, and a good value plus q must each fail. s + q has the same inverse modulo q
    // as s, so only a range check on s can reject it.
    const struct {
        const char* what;
        BigInt r;
        BigInt s;
    } cases[] = {
        {"r = 0", zero, s}, {"s = 0", r, zero},        {"r = q", e.q, s},
        {"s = q", r, e.q},  {"r + q", sum(r, e.q), s}, {"s + q", r, sum(s, e.q)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DsaUtil::verifyNumber(h, c.r, c.s, e.p, e.q, e.g, e.y)) << c.what;
}

TEST(DsaUtil, RefusesBadSizesAndDigests)
{
    orrin::SecureRandomizer random;
    // A null seed pointer is refused even with a valid 1024-bit size.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { DsaUtil::generateParams(1024, nullptr, random); });
    for (uint32_t bits : {0u, 1u, 128u, 448u})
        expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Bit length, 512 bits or more are required.",
                    [&] { DsaUtil::generateParams(bits, random); });
    // 0xFFFFFFFF, the largest uint32_t, is refused just like 15361.
    for (uint32_t bits : {15361u, 0xFFFFFFFFu})
        expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Bit length, 15360 bits or fewer are allowed.",
                    [&] { DsaUtil::generateParams(bits, random); });
    const Data digest(21, 0x5A);
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length too short.",
                [&] { DsaUtil::checkDigestLength(orrin::cbytes(digest.data(), 19)); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length too long.",
                [&] { DsaUtil::checkDigestLength(orrin::cbytes(digest.data(), 21)); });
    // Exactly 20 bytes passes; a throw here would fail the test.
    DsaUtil::checkDigestLength(orrin::cbytes(digest.data(), 20));
}

TEST(DsaUtil, GeneratedParametersHaveTheirShape)
{
    const orrin::AlgIdParamsDss& params = params1024();
    const BigInt& p = params.getP();
    const BigInt& q = params.getQ();
    EXPECT_EQ(1024u, p.getCore().bitLength());
    EXPECT_EQ(160u, q.getCore().bitLength());
    // p - 1 is built by copying p and subtracting 1 in place through its core.
    BigInt pMinus1(p);
    pMinus1.getCore().subtract(1u);
    EXPECT_EQ(0, pMinus1.mod(q).compare(0));
    EXPECT_GT(params.getG().compare(1), 0);
    EXPECT_EQ(0, params.getG().modExp(q, p).compare(1));
}

// openssl judges the generated parameters: p and q prime, and the whole
// set valid as DSA domain parameters.
TEST(DsaUtil, OpensslAcceptsGeneratedParameters)
{
    if (!crypto_test::Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    const orrin::AlgIdParamsDss& params = params1024();
    for (const BigInt* n : {&params.getP(), &params.getQ()})
        EXPECT_NE(std::string::npos, crypto_test::Openssl::run("prime -hex " + hexOf(*n)).find("is prime"))
            << hexOf(*n);
    // The DER of p, q and g goes in on stdin between DSA PARAMETERS PEM markers for pkeyparam
    // -check.
    const orrin::Bytes der = params.toDer();
    const outside_tool::Run check = outside_tool::runCommand(
        "(echo '-----BEGIN DSA PARAMETERS-----'; openssl base64; echo '-----END DSA PARAMETERS-----')"
        " | openssl pkeyparam -check -noout",
        std::string(reinterpret_cast<const char*>(der.data()), der.length()));
    EXPECT_EQ(0, check.status) << check.output << check.error;
}

// Signatures cross between our code and python's cryptography module in
// both directions, over fresh keys and messages.
TEST(DsaUtil, SignaturesCrossWithPythonCryptography)
{
    REQUIRE_PYTHON();
    const orrin::AlgIdParamsDss& params = params1024();
    orrin::SecureRandomizer random;
    BigInt x;
    // x is a fresh nonzero value below q: the private key whose y is sent to python.
    DsaUtil::drawNonZero(x, params.getQ(), random);
    const BigInt y = params.getG().modExp(x, params.getP());
    std::ostringstream input;
    input << hexOf(params.getP()) << ' ' << hexOf(params.getQ()) << ' ' << hexOf(params.getG()) << ' ' << hexOf(y)
          << '\n';
    std::vector<Data> messages;
    for (size_t length : {0u, 1u, 64u, 1000u}) {
        messages.push_back(crypto_test::randomData(length));
        orrin::Sha1Hasher hasher;
        BigInt h;
        h.setUnsignedBeBytes(hasher.computeToBytes(messages.back().data(), uint32_t(length)));
        BigInt r;
        BigInt s;
        DsaUtil::signNumber(h, params.getP(), params.getQ(), params.getG(), x, random, r, s);
        // Each message line starts with 'm' so that an empty message still yields a field and
        // split() gives three. python drops the 'm' with message[1:].
        input << 'm' << hex(messages.back()) << ' ' << hexOf(r) << ' ' << hexOf(s) << '\n';
    }
    // python verifies each of our signatures with our y. It also signs the same message with a
    // fresh key of its own, printing that key's y first and then, for each message, 'ok' or 'bad'
    // followed by its r and s.
    const std::string program = R"(import sys
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import dsa, utils
from cryptography.exceptions import InvalidSignature
p, q, g, y = (int(v, 16) for v in sys.stdin.readline().split())
key = dsa.DSAPublicNumbers(y, dsa.DSAParameterNumbers(p, q, g)).public_key()
own = dsa.DSAParameterNumbers(p, q, g).parameters().generate_private_key()
print('%x' % own.public_key().public_numbers().y)
for line in sys.stdin:
    message, r, s = line.split()
    message = bytes.fromhex(message[1:])
    try:
        key.verify(utils.encode_dss_signature(int(r, 16), int(s, 16)), message, hashes.SHA1())
        print('ok', end=' ')
    except InvalidSignature:
        print('bad', end=' ')
    r2, s2 = utils.decode_dss_signature(own.sign(message, hashes.SHA1()))
    print('%x %x' % (r2, s2))
)";
    const std::vector<std::string> out = dsa_dh_test::python(program, input.str());
    // One line for their y, plus one line per message.
    ASSERT_EQ(messages.size() + 1, out.size());
    const BigInt theirY = bigFromHex(out[0]);
    for (size_t i = 0; i < messages.size(); ++i) {
        std::istringstream fields(out[i + 1]);
        std::string verdict, rText, sText;
        fields >> verdict >> rText >> sText;
        EXPECT_EQ("ok", verdict) << "message " << i;
        orrin::Sha1Hasher hasher;
        BigInt h;
        h.setUnsignedBeBytes(hasher.computeToBytes(messages[i].data(), uint32_t(messages[i].size())));
        const BigInt r = bigFromHex(rText);
        const BigInt s = bigFromHex(sText);
        // Their signature must verify under their y and fail under ours.
        EXPECT_TRUE(DsaUtil::verifyNumber(h, r, s, params.getP(), params.getQ(), params.getG(), theirY))
            << "message " << i;
        EXPECT_FALSE(DsaUtil::verifyNumber(h, r, s, params.getP(), params.getQ(), params.getG(), y));
    }
}

} // namespace
