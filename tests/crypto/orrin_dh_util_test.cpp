/*
 * Tests DhUtil's digest expansion and its Diffie-Hellman domain generation. Results are checked
 * against properties computed here and against separate python and openssl runs. params512 builds
 * one 512-bit set on first use, and both the shape test and the seed-derivation test read that
 * same object. expandDigestValue is checked for its length and top-byte bounds across many q
 * sizes, then byte for byte against a python version of the same expansion, and finally for the
 * inputs it refuses. The generated set is checked for its p, q, g and j relations, derived again
 * from its seed and counter in python, and then handed to openssl.
 */
#include "orrin_dh_util.h"

#include "dsa_dh_test_support.h"
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_secure_randomizer.h"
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
using orrin::DhUtil;
using test_support::expectRaise;

// One set of 512-bit parameters shared by the tests.
const orrin::AlgIdParamsDhDomain& params512()
{
    // The lambda runs once, at the first call, under the language's guarded initialisation of
    // local statics. Later calls return the same set, so the tests that share it see identical p,
    // q and seed.
    static const orrin::AlgIdParamsDhDomain params = [] {
        orrin::SecureRandomizer random;
        return DhUtil::generateDomainParams(512, random);
    }();
    return params;
}

Data seedBits(const orrin::AlgIdParamsDhDomain& params)
{
    // The seed is a bit string whose ASN.1 bytes are copied, in their stored order, into a buffer
    // of its byte length. The python check reverses that order before using them.
    const orrin::Bits& seed = params.getValidationParms().getSeed();
    Data bytes(seed.getByteLength());
    seed.getAsn1Bytes(bytes.data());
    return bytes;
}

// Builds 2^exponent by setting a single bit. powerOfTwo(bits - 1) therefore has exactly bits bits,
// and the tests pass it where a q of that length is expected.
BigInt powerOfTwo(uint32_t exponent)
{
    BigInt n;
    n.getCore().setBit(exponent);
    return n;
}

TEST(DhUtil, ExpandDigestValueFitsBelowQ)
{
    const Data digest = crypto_test::randomData(20);
    const orrin::cbytes view(digest.data(), 20);
    // A q of exactly 160 bits (2^160 - 1) must give the 20-byte digest back unchanged.
    EXPECT_EQ(hex(digest), hex(DhUtil::expandDigestValue(view, difference(powerOfTwo(160), 1))));
    // Every size of q from 161 to 700 bits: the value keeps floor(L / 8)
    // bytes (one fewer when its first byte shifts out to 0) and stays
    // below 2^(L - 1), so below any q of L bits.
    for (uint32_t bits = 161; bits <= 700; ++bits) {
        // For bits = 161 the value may have 20 bytes, or 19 when the shifted first byte is zero. A
        // 20-byte value must start below 0x80, so it stays under 2^159, below q = 2^160.
        const orrin::Bytes value = DhUtil::expandDigestValue(view, powerOfTwo(bits - 1));
        ASSERT_GE(value.length(), bits / 8 - 1) << bits;
        ASSERT_LE(value.length(), bits / 8) << bits;
        // The expansion drops a zero first byte rather than keeping it, and this is asserted for
        // every size.
        ASSERT_NE(0, value.data()[0]) << bits;
        if (value.length() == bits / 8) {
            ASSERT_LT(value.data()[0], 0x80) << bits;
        }
    }
}

// python computes the expansion from its description on its own.
TEST(DhUtil, ExpandDigestValueAgreesWithPython)
{
    REQUIRE_PYTHON();
    std::ostringstream input;
    std::vector<std::string> ours;
    // 319 and 320 sit on either side of a multiple of 160, where the number of appended SHA-1
    // blocks steps from one to two. The other sizes spread over small and large q.
    for (uint32_t bits : {161u, 200u, 319u, 320u, 480u, 481u, 1024u, 2016u}) {
        const Data digest = crypto_test::randomData(20);
        input << bits << ' ' << hex(digest) << '\n';
        ours.push_back(hex(DhUtil::expandDigestValue(orrin::cbytes(digest.data(), 20), powerOfTwo(bits - 1))));
    }
    // For bits = 320, python appends two SHA-1 digests to the 20-byte input, each taken over
    // everything so far, giving 60 bytes. It keeps the first 40, shifts them right by one bit and
    // strips a zero first byte.
    const std::string program = R"(import sys, hashlib
for line in sys.stdin:
    bits, digest = line.split()
    bits, value = int(bits), bytes.fromhex(digest)
    for _ in range(bits // 160):
        value += hashlib.sha1(value).digest()
    out = (int.from_bytes(value[:bits // 8], 'big') >> 1).to_bytes(bits // 8, 'big')
    print((out[1:] if out[0] == 0 else out).hex())
)";
    // The python lines must match the C++ hex strings in the same order as the sizes went in.
    EXPECT_EQ(ours, dsa_dh_test::python(program, input.str()));
}

TEST(DhUtil, ExpandDigestValueRefusesBadInput)
{
    // The buffer has 21 bytes so it can serve the 19-, 20- and 21-byte views. A 19- or 21-byte
    // digest is refused, and so is a 159-bit modulus (2^158).
    const Data digest(21, 0x33);
    const BigInt q = powerOfTwo(479);
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length is too short.",
                [&] { DhUtil::expandDigestValue(orrin::cbytes(digest.data(), 19), q); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Digest length is too long.",
                [&] { DhUtil::expandDigestValue(orrin::cbytes(digest.data(), 21), q); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "P value is too small.",
                [&] { DhUtil::expandDigestValue(orrin::cbytes(digest.data(), 20), powerOfTwo(158)); });
}

TEST(DhUtil, GenerateDomainParamsRefusesBadSizes)
{
    orrin::SecureRandomizer random;
    // 0, 160 and 511 lie below the 512-bit floor and raise ARGUMENT_REQUIRED. One bit past the
    // 15360 ceiling raises a different code, INVALID_ARGUMENT.
    for (uint32_t bits : {0u, 160u, 511u})
        expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Bit length, 512 bits or more are required.",
                    [&] { DhUtil::generateDomainParams(bits, random); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Bit length, 15360 bits or fewer are allowed.",
                [&] { DhUtil::generateDomainParams(15361, random); });
}

TEST(DhUtil, GeneratedDomainParamsHaveTheirShape)
{
    const orrin::AlgIdParamsDhDomain& params = params512();
    const BigInt& p = params.getP();
    const BigInt& q = params.getQ();
    EXPECT_EQ(512u, p.getCore().bitLength());
    // q is expected to have L - 32 bits: 480 for a 512-bit p, the same m the python check uses.
    EXPECT_EQ(480u, q.getCore().bitLength());
    const BigInt pMinus1 = difference(p, 1);
    // q divides p - 1. A g above 1 with g^q = 1 mod p lies in the subgroup of order q.
    EXPECT_EQ(0, pMinus1.mod(q).compare(0));
    EXPECT_GT(params.getG().compare(1), 0);
    EXPECT_EQ(0, params.getG().modExp(q, p).compare(1));
    // j and the validation parameters are optional fields. ASSERT stops the test before their
    // getters run on a set that lacks them.
    ASSERT_TRUE(
        params.hasFields(orrin::AlgIdParamsDhDomain::FLAG_J | orrin::AlgIdParamsDhDomain::FLAG_VALIDATION_PARMS));
    // j is the cofactor (p - 1) / q, checked by multiplying it back by q.
    EXPECT_EQ(0, params.getJ().multiply(q).compare(pMinus1));
    EXPECT_EQ(160u, params.getValidationParms().getSeed().getBitLength());
    EXPECT_GE(params.getValidationParms().getPgenCounter().compare(1), 0);
}

// python derives q and p again from the stored seed (kept in reverse byte
// order) and counter (the number of p candidates tried), and openssl
// judges p, q and the whole set as X9.42 parameters.
TEST(DhUtil, GeneratedDomainParamsDeriveFromTheirSeedAndPassOpenssl)
{
    REQUIRE_PYTHON();
    if (!crypto_test::Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    const orrin::AlgIdParamsDhDomain& params = params512();
    std::ostringstream input;
    // One input line: L, the seed's stored bytes in hex, and the counter read as a 32-bit number.
    input << 512 << ' ' << hex(seedBits(params)) << ' ' << params.getValidationParms().getPgenCounter().toUint32()
          << '\n';
    // With L = 512: m = 480, mp = 3 hash blocks for q, Lp = 4 blocks for p, and the chosen p
    // candidate starts at R = seed + 6 + 4 * counter. p is X lowered to one more than a multiple
    // of 2q.
    const std::string program = R"(import sys, hashlib
L, seed, tries = sys.stdin.readline().split()
L, seed, counter = int(L), int.from_bytes(bytes.fromhex(seed)[::-1], 'big'), int(tries) - 1
H = lambda n: int.from_bytes(hashlib.sha1((n % 2**160).to_bytes(20, 'big')).digest(), 'big')
m = L - 32
mp, Lp = -(-m // 160), (L - 1) // 160 + 1
U = sum((H(seed + i) ^ H(seed + i + 1)) << (160 * i) for i in range(mp))
q = (U % 2**m) | 2**(m - 1) | 1
R = seed + 2 * mp + Lp * counter
X = (sum(H(R + i) << (160 * i) for i in range(Lp)) % 2**L) | 2**(L - 1)
print('%x' % q)
print('%x' % (X - X % (2 * q) + 1))
)";
    const std::vector<std::string> derived = dsa_dh_test::python(program, input.str());
    // python prints q first, then p.
    ASSERT_EQ(2u, derived.size());
    EXPECT_EQ(hexOf(params.getQ()), hexOf(dsa_dh_test::bigFromHex(derived[0])));
    EXPECT_EQ(hexOf(params.getP()), hexOf(dsa_dh_test::bigFromHex(derived[1])));

    // openssl prime prints a line containing 'is prime' for each hex value it judges prime.
    for (const BigInt* n : {&params.getP(), &params.getQ()})
        EXPECT_NE(std::string::npos, crypto_test::Openssl::run("prime -hex " + hexOf(*n)).find("is prime"))
            << hexOf(*n);
    // openssl would re-derive the seed by its own (FIPS 186-4) rules, so
    // the set goes to it without the validation parameters.
    orrin::AlgIdParamsDhDomain plain;
    // plain carries only p, g, q and j, so its DER holds no seed or counter.
    plain.setP(params.getP());
    plain.setG(params.getG());
    plain.setQ(params.getQ());
    plain.setJ(params.getJ());
    const orrin::Bytes der = plain.toDer();
    // The DER goes in on stdin and is base64-encoded between X9.42 PEM markers. pkeyparam -check
    // must then exit with status 0.
    const outside_tool::Run check = outside_tool::runCommand(
        "(echo '-----BEGIN X9.42 DH PARAMETERS-----'; openssl base64; echo '-----END X9.42 DH PARAMETERS-----')"
        " | openssl pkeyparam -check -noout",
        std::string(reinterpret_cast<const char*>(der.data()), der.length()));
    EXPECT_EQ(0, check.status) << check.output << check.error;
}

} // namespace
