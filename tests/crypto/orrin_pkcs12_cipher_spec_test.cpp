// The cipher, key and IV that a PKCS#12 password-based identifier comes to,
// and the applied cipher identifiers: derived bytes judged by openssl's own
// PKCS#12 derivation, identifiers by openssl asn1parse.

#include "expect_raise.h"
#include "orrin_alg_id_params_des_ede_cbc.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_error_codes.h"
#include "orrin_pbe_util.h"
#include "orrin_pkcs12_util.h"
#include "prerequisite.h"

#include "pbe_test_support.h"

#include <gtest/gtest.h>

using namespace crypto_test;
using orrin::AlgId;
using orrin::Pkcs12Util;
using orrin::PbeUtil;
using test_support::expectRaise;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Wraps the password bytes unchanged, with no encoding or terminator added, and derives the
// PKCS#12 cipher spec from them.
orrin::PbeCipherSpec derive(const Data& password, const AlgId& pbe)
{
    return Pkcs12Util::deriveCipherSpec(orrin::cbytes(password.data(), static_cast<uint32_t>(password.size())), pbe);
}

// The IV the applied identifier carries; empty for RC4.
Data appliedIv(const AlgId& applied)
{
    // Parses the parameters according to the applied cipher. Any other algorithm, such as RC4,
    // gives an empty IV, which the caller compares against "".
    const orrin::cbytes der(applied.getParams());
    switch (applied.getAlg()) {
    case AlgId::DES_EDE3_CBC:
        return toData(orrin::AlgIdParamsDesEdeCbc(der).getIv());
    case AlgId::RC2_CBC:
        return toData(orrin::AlgIdParamsRc2Cbc(der).getIv());
    default:
        return Data();
    }
}

// openssl asn1parse's text of the DER of an identifier.
std::string asn1parse(const AlgId& alg)
{
    // Writes the identifier's DER to a temporary directory and returns openssl asn1parse's text
    // output. A failed write is reported as a test failure.
    test_support::TempDir dir;
    const orrin::Bytes der = alg.toDer();
    EXPECT_TRUE(dir.write("alg.der", std::string(reinterpret_cast<const char*>(der.data()), der.length())));
    return Openssl::run("asn1parse -inform DER -in " + dir.file("alg.der"));
}

} // namespace

// Every scheme: key and IV equal openssl's derivation with the purposes 1
// and 2 (the two-key triple-DES key is its 16 bytes with the first 8 again),
// the applied cipher carries the IV, and the key is secure.
TEST(Pkcs12CipherSpec, KeyAndIvAreOpensslsDerivationForEveryScheme)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    struct Expected {
        AlgId::ALG applied;
        uint32_t rc2Bits;
    };
    // Indexed in step with PKCS12_SCHEMES, so its rows must follow that table's order: two RC4
    // schemes, two triple-DES schemes, then 128-bit and 40-bit RC2.
    const Expected expected[] = {
        {AlgId::RC4, 0}, {AlgId::RC4, 0}, {AlgId::DES_EDE3_CBC, 0}, {AlgId::DES_EDE3_CBC, 0},
        {AlgId::RC2_CBC, 128}, {AlgId::RC2_CBC, 40},
    };
    for (size_t i = 0; i < std::size(PKCS12_SCHEMES); ++i) {
        const Pkcs12Scheme& scheme = PKCS12_SCHEMES[i];
        // Random password length from 1 to 70 bytes, an 8-byte salt and 1 to 2100 iterations. The
        // trace prints all three so a failure can be repeated.
        const Data password = randomData(1 + randomBelow(70));
        const Data salt = randomData(8);
        const uint32_t iterations = 1 + randomBelow(2100);
        SCOPED_TRACE(std::string(scheme.opensslName) + " password " + hex(password) + " salt " + hex(salt) +
                     " iterations " + std::to_string(iterations));

        const orrin::PbeCipherSpec spec = derive(password, pbeIdentifier(scheme.alg, salt, iterations));
        std::string key = opensslPkcs12Kdf(password, salt, iterations, scheme.derivedKeyBytes, 1);
        // key is hex text, so its first 16 characters are the first 8 bytes of the derived key.
        if (scheme.alg == AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC)
            key += key.substr(0, 16);
        EXPECT_EQ(hex(spec.getKey()), key);
        EXPECT_TRUE(spec.getKey().isSecure());

        EXPECT_EQ(spec.getAlgorithm().getAlg(), expected[i].applied);
        // The IV is derived with purpose 2 and 8 bytes, and only for schemes whose ivBytes is
        // nonzero.
        const std::string iv = scheme.ivBytes == 0 ? "" : opensslPkcs12Kdf(password, salt, iterations, 8, 2);
        EXPECT_EQ(hex(appliedIv(spec.getAlgorithm())), iv);
        if (!iv.empty()) {
            EXPECT_NE(iv, key.substr(0, iv.size())) << "key and IV must come from different purposes";
        }
        // Only the RC2 rows give a nonzero rc2Bits, so only they have the parameter's effective
        // bits checked.
        if (expected[i].rc2Bits != 0) {
            EXPECT_EQ(orrin::AlgIdParamsRc2Cbc(orrin::cbytes(spec.getAlgorithm().getParams())).getBits(),
                      expected[i].rc2Bits);
        }
    }
}

// The salt and the iteration count both reach the derivation.
TEST(Pkcs12CipherSpec, SaltAndIterationsChangeTheKey)
{
    const Data password = randomData(12);
    const Data salt = randomData(8);
    Data otherSalt = salt;
    // Flips the lowest bit of the last salt byte. The first comparison below shows the derivation
    // is repeatable, and each later one shows a single changed input changes the key.
    otherSalt[7] ^= 1;
    const AlgId::ALG alg = AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC;
    const std::string base = hex(derive(password, pbeIdentifier(alg, salt, 5)).getKey());
    EXPECT_EQ(base, hex(derive(password, pbeIdentifier(alg, salt, 5)).getKey()));
    EXPECT_NE(base, hex(derive(password, pbeIdentifier(alg, otherSalt, 5)).getKey()));
    EXPECT_NE(base, hex(derive(password, pbeIdentifier(alg, salt, 6)).getKey()));
}

TEST(Pkcs12CipherSpec, RefusedIdentifiersAndParameters)
{
    const Data password = randomData(6);
    const Data salt = randomData(8);
    const AlgId::ALG des3 = AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC;
    struct Case {
        const char* name;
        AlgId pbe;
        int32_t code;
        const char* message;
    };
    // Zero iterations and one above MAX_ITERATIONS are refused as invalid arguments. A NULL or an
    // empty parameter field is refused as malformed. An identifier that is no PKCS#12 scheme is
    // refused as UNSUPPORTED, even when its parameters have the right shape.
    const Case cases[] = {
        {"no iterations", pbeIdentifier(des3, salt, 0), ErrorCode::INVALID_ARGUMENT, "Invalid iteration count."},
        {"too many iterations", pbeIdentifier(des3, salt, Pkcs12Util::MAX_ITERATIONS + 1),
         ErrorCode::INVALID_ARGUMENT, "Iteration count too large."},
        {"NULL parameters", AlgId(des3), ErrorCode::MALFORMED_DATA, "Invalid pkcs12-PbeParams."},
        {"absent parameters", AlgId(des3, orrin::Bytes()), ErrorCode::MALFORMED_DATA, "Invalid pkcs12-PbeParams."},
        // PKCS#5 PBES1 parameters have the same shape but another derivation.
        {"PBES1", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_DES_CBC, salt, 3), ErrorCode::UNSUPPORTED,
         "Unknown PBE algorithm. pbeAlg = 35."},
        {"a plain cipher", pbeIdentifier(AlgId::DES_EDE3_CBC, salt, 3), ErrorCode::UNSUPPORTED,
         "Unknown PBE algorithm. pbeAlg = 14."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRaise(c.code, c.message, [&] { derive(password, c.pbe); });
    }
    // Requires the iteration bound to be at least 10,000,000.
    EXPECT_GE(Pkcs12Util::MAX_ITERATIONS, 10000000u);
}

// Each scheme's applied identifier as openssl reads it: the cipher's name,
// the RC2 parameter version of the effective bits (64: 120 = 0x78, 128: 58
// = 0x3A, 40: 160 = 0xA0) and the IV, or NULL for RC4.
TEST(PbeUtil, AppliedIdentifiersAsOpensslReadsThem)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    const struct {
        AlgId::ALG pbe;
        const char* cipher;
        const char* rc2Version;
    } rows[] = {
        {AlgId::PBE_WITH_MD2_AND_DES_CBC, ":des-cbc", nullptr},
        {AlgId::PBE_WITH_MD5_AND_DES_CBC, ":des-cbc", nullptr},
        {AlgId::PBE_WITH_SHA1_AND_DES_CBC, ":des-cbc", nullptr},
        {AlgId::PBE_WITH_MD2_AND_RC2_CBC, ":rc2-cbc", ":78"},
        {AlgId::PBE_WITH_MD5_AND_RC2_CBC, ":rc2-cbc", ":78"},
        {AlgId::PBE_WITH_SHA1_AND_RC2_CBC, ":rc2-cbc", ":78"},
        {AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, ":rc4", nullptr},
        {AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, ":rc4", nullptr},
        {AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, ":des-ede3-cbc", nullptr},
        {AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, ":des-ede3-cbc", nullptr},
        {AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, ":rc2-cbc", ":3A"},
        {AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, ":rc2-cbc", ":A0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(AlgId::getAlgName(row.pbe));
        const Data iv = randomData(8);
        const std::string text =
            asn1parse(PbeUtil::buildEncryptionAlgorithm(row.pbe, orrin::Bytes(iv.data(), 8)));
        EXPECT_NE(text.find(row.cipher), std::string::npos) << text;
        // RC4 identifiers must carry NULL parameters and have no IV to look for.
        const bool rc4 = std::string(row.cipher) == ":rc4";
        if (rc4) {
            EXPECT_NE(text.find("NULL"), std::string::npos) << text;
            continue;
        }
        // asn1parse prints hex dumps in uppercase, so the IV's hex is uppercased before searching.
        std::string upperIv = hex(iv);
        for (char& c : upperIv)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(text.find("[HEX DUMP]:" + upperIv), std::string::npos) << text;
        if (row.rc2Version != nullptr) {
            // The run of spaces must match asn1parse's column layout exactly, or the search fails.
            EXPECT_NE(text.find(std::string("INTEGER           ") + row.rc2Version), std::string::npos) << text;
        }
    }
}

TEST(PbeUtil, RefusesWhatItCannotBuild)
{
    // seven is the first 7 bytes of eight, one byte short of the length the CBC schemes require.
    const orrin::Bytes eight(randomData(8).data(), 8);
    const orrin::Bytes seven(eight.data(), 7);
    // A cipher applies itself, but it is no password-based scheme.
    expectRaise(ErrorCode::UNSUPPORTED, "Unknown PBE algorithm. pbeAlg = 11.",
                [&] { PbeUtil::buildEncryptionAlgorithm(AlgId::DES_CBC, eight); });
    // No cipher applied at all: the lookup's error.
    expectRaise(ErrorCode::NOT_FOUND, nullptr, [&] { PbeUtil::buildEncryptionAlgorithm(AlgId::SHA1, eight); });
    // PBES2 also ends in the lookup's NOT_FOUND error.
    expectRaise(ErrorCode::NOT_FOUND, nullptr, [&] { PbeUtil::buildEncryptionAlgorithm(AlgId::PBES2, eight); });
    // Covers PKCS#5 and PKCS#12 CBC schemes with DES, RC2 and triple DES, and each refuses a
    // 7-byte IV.
    for (AlgId::ALG pbe : {AlgId::PBE_WITH_SHA1_AND_DES_CBC, AlgId::PBE_WITH_SHA1_AND_RC2_CBC,
                           AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC}) {
        SCOPED_TRACE(AlgId::getAlgName(pbe));
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Initial vector is not 8 bytes.",
                    [&] { PbeUtil::buildEncryptionAlgorithm(pbe, seven); });
    }
    // RC4 has no IV to check.
    EXPECT_EQ(PbeUtil::buildEncryptionAlgorithm(AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, seven).getAlg(), AlgId::RC4);
}
