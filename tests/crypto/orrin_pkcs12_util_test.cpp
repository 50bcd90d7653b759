/*
 * Checks Pkcs12Util::derive, the PKCS#12 key derivation, against values computed by the openssl
 * command and by Python's hashlib, and checks its output lengths, its two purposes and its
 * argument limits. The local derive wrapper turns test Data into byte views and calls the library.
 * It expects the result to be held in secure memory, then converts it back to Data so tests can
 * compare hex strings. Tests that need an outside tool stop through MISSING_PREREQUISITE when the
 * tool is absent.
 */
#include "prerequisite.h"
#include "orrin_error_codes.h"
#include "orrin_md5_hasher.h"
#include "orrin_pkcs12_util.h"
#include "orrin_sha1_hasher.h"
#include "orrin_sha2_hasher.h"

#include "crypto_test_support.h"

#include <gtest/gtest.h>

using namespace crypto_test;
using orrin::Pkcs12Util;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Sizes are cast to uint32_t, so test inputs must stay well below 4 GiB.
Data derive(const Data& password, const Data& salt, uint32_t iterations, uint32_t length, Pkcs12Util::PURPOSE_ID id,
            orrin::Hasher& hasher)
{
    const orrin::Bytes out = Pkcs12Util::derive(orrin::cbytes(password.data(), uint32_t(password.size())),
                                                orrin::cbytes(salt.data(), uint32_t(salt.size())), iterations,
                                                length, id, hasher);
    // Every derived result must come back flagged secure; a failure here is reported, but the
    // bytes are still returned for comparison.
    EXPECT_TRUE(out.isSecure());
    return toData(out);
}

// openssl's text form "7F:E1:..." as lower-case hex.
std::string plainHex(std::string text)
{
    std::string out;
    // Drops every colon and lower-cases the rest, so "7F:E1" becomes "7fe1", the form compared
    // against hex() below.
    for (char c : text) {
        if (c != ':')
            out += char(tolower(c));
    }
    return out;
}

} // namespace

// `openssl kdf ... PKCS12KDF` on the same raw password bytes, for hashers
// with 64- and 128-byte blocks, both purposes, random lengths and counts.
TEST(Pkcs12Util, OpensslOracle)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    // Each entry pairs openssl's digest name with a factory, so each round gets a newly made
    // hasher. SHA-1, MD5 and SHA-256 use 64-byte blocks and SHA-512 uses 128-byte blocks.
    const struct {
        const char* name;
        std::function<orrin::HasherPtr()> make;
    } digests[] = {
        {"SHA1", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha1Hasher>::create()); }},
        {"MD5", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Md5Hasher>::create()); }},
        {"SHA256", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(256)); }},
        {"SHA512", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(512)); }},
    };
    for (const auto& d : digests) {
        for (int round = 0; round < 3; ++round) {
            // Round 0 is fixed: a 65-byte password, one byte past a 64-byte block, an 8-byte salt,
            // 2048 iterations and 24 bytes of output. Rounds 1 and 2 draw sizes at random, each at
            // least 1.
            const Data password = randomData(round == 0 ? 65 : 1 + randomBelow(140));
            const Data salt = randomData(round == 0 ? 8 : 1 + randomBelow(40));
            const uint32_t iterations = round == 0 ? 2048 : 1 + randomBelow(3000);
            const uint32_t length = round == 0 ? 24 : 1 + randomBelow(150);
            // Only round 1 asks for IV material, so each digest covers both purposes. The id is
            // passed to openssl as an int, so the enum values must equal the diversifier numbers
            // openssl expects.
            const auto id = round == 1 ? Pkcs12Util::IV_MATERIAL : Pkcs12Util::KEY_MATERIAL;
            // Password and salt go to openssl as hex, so arbitrary bytes, zeros included, pass
            // through the shell unchanged.
            const std::string expected = plainHex(Openssl::run(
                "kdf -keylen " + std::to_string(length) + " -kdfopt digest:" + d.name + " -kdfopt hexpass:" +
                hex(password) + " -kdfopt hexsalt:" + hex(salt) + " -kdfopt iter:" + std::to_string(iterations) +
                " -kdfopt id:" + std::to_string(int(id)) + " PKCS12KDF"));
            // Two hex digits per byte; a shorter answer means openssl failed or printed something
            // else, and the comparison would be meaningless.
            ASSERT_EQ(expected.size(), 2u * length) << "openssl kdf failed";
            orrin::HasherPtr hasher = d.make();
            EXPECT_EQ(hex(derive(password, salt, iterations, length, id, *hasher)), expected)
                << d.name << " password " << hex(password) << " salt " << hex(salt) << " iterations " << iterations;
        }
    }
}

// Output length in whole and cut rounds; the two purposes differ.
TEST(Pkcs12Util, LengthsAndPurposes)
{
    orrin::Sha1Hasher sha1;
    const Data password = randomData(10);
    const Data salt = randomData(8);
    // A length of zero yields an empty result rather than an error.
    EXPECT_TRUE(derive(password, salt, 3, 0, Pkcs12Util::KEY_MATERIAL, sha1).empty());
    const Data forty = derive(password, salt, 3, 40, Pkcs12Util::KEY_MATERIAL, sha1);
    const Data twenty = derive(password, salt, 3, 20, Pkcs12Util::KEY_MATERIAL, sha1);
    const Data twentyFour = derive(password, salt, 3, 24, Pkcs12Util::KEY_MATERIAL, sha1);
    // A shorter request must be a prefix of a longer one. 20 bytes is exactly one SHA-1 output, 24
    // cuts the second output to 4 bytes, and 40 is two whole rounds.
    EXPECT_EQ(hex(twenty), hex(Data(forty.begin(), forty.begin() + 20)));
    EXPECT_EQ(hex(twentyFour), hex(Data(forty.begin(), forty.begin() + 24)));
    // The same inputs with IV_MATERIAL must give different bytes, because the purpose id feeds the
    // hash.
    EXPECT_NE(hex(derive(password, salt, 3, 24, Pkcs12Util::IV_MATERIAL, sha1)), hex(twentyFour));
}

// With neither salt nor password every round hashes the diversifier alone:
// python's hashlib gives SHA-1 of 64 bytes of 1, then of that digest.
TEST(Pkcs12Util, EmptySaltAndPassword)
{
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "no python3";
    // Python prints the hex of SHA-1 applied twice to 64 bytes of value 1, the KEY_MATERIAL
    // diversifier alone.
    const std::string expected = outside_tool::run(
        std::string(outside_tool::PYTHON) +
            " -c \"import hashlib; a = hashlib.sha1(bytes([1]) * 64).digest(); "
            "print(hashlib.sha1(a).hexdigest(), end='')\"",
        "");
    orrin::Sha1Hasher sha1;
    // Two iterations and 20 bytes, one SHA-1 output, so the expected value is the second digest
    // whole.
    EXPECT_EQ(hex(derive(Data(), Data(), 2, 20, Pkcs12Util::KEY_MATERIAL, sha1)), expected);
}

TEST(Pkcs12Util, IterationCountLimits)
{
    orrin::Sha1Hasher sha1;
    const Data password = randomData(4);
    // Zero iterations and one above MAX_ITERATIONS are both refused with INVALID_ARGUMENT, each
    // with its own message.
    expectRaise([&] { derive(password, password, 0, 8, Pkcs12Util::KEY_MATERIAL, sha1); },
                ErrorCode::INVALID_ARGUMENT, "Invalid iteration count.");
    expectRaise([&] { derive(password, password, Pkcs12Util::MAX_ITERATIONS + 1, 8, Pkcs12Util::KEY_MATERIAL, sha1); },
                ErrorCode::INVALID_ARGUMENT, "Iteration count too large.");
    // The limit itself must allow at least ten million iterations.
    EXPECT_GE(Pkcs12Util::MAX_ITERATIONS, 10000000u);
    // A null password pointer with a non-zero length raises ARGUMENT_REQUIRED.
    expectRaise([&] { Pkcs12Util::derive(orrin::cbytes(nullptr, 2), orrin::cbytes(), 1, 8,
                                         Pkcs12Util::KEY_MATERIAL, sha1); },
                ErrorCode::ARGUMENT_REQUIRED, "");
}
