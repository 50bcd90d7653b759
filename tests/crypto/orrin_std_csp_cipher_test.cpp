// The standard provider's encryptors and decryptors: every cipher row judged
// by `openssl enc` in both directions, RC5 by its published vectors, RSA by
// `openssl pkeyutl`, and the rows it declines or refuses.

#include "expect_raise.h"
#include "exported_test_key.h"
#include "orrin_alg_id_params_iv.h"
#include "orrin_asn1_tags.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "orrin_std_csp.h"
#include "prerequisite.h"
#include "rsa_openssl_fixture.h"

#include "pbe_test_support.h"
#include "rc5_rfc2040_vectors.h"

#include <gtest/gtest.h>

#include <string>

using namespace crypto_test;
using orrin::AlgId;
using orrin::Bytes;
using orrin::CipherKey;
using orrin::StdCsp;
using orrin::TAG_INTEGER;
using orrin::TAG_OCTET_STRING;
using test_support::expectRaise;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Adapts test Data to the library's Bytes, narrowing the length to the 32-bit count that Bytes
// takes.
Bytes bytes(const Data& d)
{
    return Bytes(d.data(), static_cast<uint32_t>(d.size()));
}

// Wraps raw bytes in a RawSymmetricCipherKey behind a CipherKeyPtr, so a test can hand the key to
// StdCsp directly or ask the key itself for getEncryptor and getDecryptor.
orrin::CipherKeyPtr symmetricKey(const Data& key)
{
    return orrin::smart_ptr<orrin::RawSymmetricCipherKey>::create(bytes(key));
}

// An identifier whose parameters are the IV alone (DES, triple DES, AES).
AlgId withIv(AlgId::ALG alg, const Data& iv)
{
    orrin::AlgIdParamsIv params;
    params.setIv(bytes(iv));
    return AlgId(alg, params.toDer());
}

// The effective bits must equal the key's length in bits: RefusedKeysAndParameters shows 128 bits
// with a 5-byte key raising too short and 40 bits with a 16-byte key raising too long.
AlgId rc2(uint32_t effectiveBits, const Data& iv)
{
    orrin::AlgIdParamsRc2Cbc params;
    params.setBits(effectiveBits);
    params.setIv(bytes(iv));
    return AlgId(AlgId::RC2_CBC, params.toDer());
}

// RC5-CBC-Parameters, version 16.
AlgId rc5(uint32_t rounds, uint32_t blockBits, const Data& iv)
{
    // The fields go in order: version, rounds, block size in bits, then the IV as an OCTET STRING,
    // and wrapSequence then encloses them all in one SEQUENCE.
    orrin::DerEncoder der;
    der.addInteger(16u, TAG_INTEGER).addInteger(rounds, TAG_INTEGER).addInteger(blockBits, TAG_INTEGER);
    der.addOctetString(bytes(iv), TAG_OCTET_STRING).wrapSequence();
    return AlgId(AlgId::RC5_CBC, der.getBytes());
}

// A fresh StdCsp per call keeps the cases independent. A null filter means the provider declined
// the identifier, so the failure is recorded and empty Data comes back instead of a null being
// dereferenced; the whole input then goes through the filter in one pass.
Data encrypt(const CipherKey& key, const AlgId& alg, const Data& plain)
{
    StdCsp csp;
    orrin::FilterPtr filter = csp.createEncryptor(key, alg);
    EXPECT_FALSE(filter.isNull());
    return filter.isNull() ? Data() : filterAll(*filter, plain);
}

// Mirror of encrypt for the decrypting direction, with the same null handling.
Data decrypt(const CipherKey& key, const AlgId& alg, const Data& cipher)
{
    StdCsp csp;
    orrin::FilterPtr filter = csp.createDecryptor(key, alg);
    EXPECT_FALSE(filter.isNull());
    return filter.isNull() ? Data() : filterAll(*filter, cipher);
}

} // namespace

// Each row against `openssl enc` with the same key and IV, both ways, on
// fresh data.
TEST(StdCspCipher, EveryOpensslCipherAgreesWithOpensslEncBothWays)
{
    // The test is skipped rather than failed when the openssl command is absent.
    Openssl openssl;
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    // The DES, RC2 and RC4 rows load OpenSSL's legacy provider through the arguments built below,
    // so without it openssl itself would fail these rows.
    if (!openssl.legacyAvailable())
        MISSING_PREREQUISITE() << "OpenSSL's legacy provider is not available";
    // keyBytes is the exact key length that openssl's -K expects for the named cipher: rc2-40-cbc
    // takes 5 bytes, which is 40 bits, and rc2-64-cbc takes 8 bytes, which is 64. A non-zero
    // rc2Bits routes the row to the RC2 parameter builder.
    const struct {
        const char* name; // openssl's cipher
        AlgId::ALG alg;
        uint32_t keyBytes;
        uint32_t rc2Bits; // RC2 only
    } rows[] = {
        {"des-cbc", AlgId::DES_CBC, 8, 0},
        {"des-ede3-cbc", AlgId::DES_EDE3_CBC, 24, 0},
        {"rc2-40-cbc", AlgId::RC2_CBC, 5, 40},
        {"rc2-64-cbc", AlgId::RC2_CBC, 8, 64},
        {"rc2-cbc", AlgId::RC2_CBC, 16, 128},
        {"rc4", AlgId::RC4, 16, 0},
        {"aes-128-cbc", AlgId::AES_CBC_128, 16, 0},
        {"aes-192-cbc", AlgId::AES_CBC_192, 24, 0},
        {"aes-256-cbc", AlgId::AES_CBC_256, 32, 0},
    };
    for (const auto& row : rows) {
        const bool stream = row.alg == AlgId::RC4;
        const Data key = randomData(row.keyBytes);
        // Relies on the AES identifiers comparing at or above AES_CBC_128 and every other row's
        // identifier below it, which gives a 16-byte IV for AES and 8 for the rest. RC4 draws an
        // IV that nothing uses.
        const Data iv = randomData(row.alg >= AlgId::AES_CBC_128 ? 16 : 8);
        // RC4 takes no IV, so it gets the bare identifier. RC2 rows carry their effective bits,
        // and the DES and AES rows carry IV-only parameters.
        const AlgId alg = stream ? AlgId(AlgId::RC4) : row.rc2Bits != 0 ? rc2(row.rc2Bits, iv) : withIv(row.alg, iv);
        // -K and -iv take hex. The stream row omits -iv. Loading the default provider beside the
        // legacy one keeps AES available.
        const std::string args = std::string(" -") + row.name + " -K " + hex(key) +
                                 (stream ? "" : " -iv " + hex(iv)) + " -provider legacy -provider default";
        const orrin::CipherKeyPtr cipherKey = symmetricKey(key);
        // Zero bytes gives a padding-only block (empty output for RC4). Sixteen is a whole number
        // of blocks, so openssl's default padding adds a full extra block: 16 bytes under AES
        // become 32. The random length covers a partial final block.
        for (uint32_t length : {0u, 16u, 1 + randomBelow(200)}) {
            const Data plain = randomData(length);
            SCOPED_TRACE(std::string(row.name) + " as " + AlgId::getAlgName(row.alg) + " key " + hex(key) + " iv " +
                         hex(iv) + " data " + hex(plain));
            // Starting at -1 means a run that never sets status fails the assertion.
            int status = -1;
            const Data theirs = openssl.runOnFile("enc -e" + args, plain, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(hex(encrypt(*cipherKey, alg, plain)), hex(theirs));
            // Decryption is checked on a second, independent openssl ciphertext, not only on the
            // bytes this library produced.
            const Data other = randomData(length);
            const Data otherCipher = openssl.runOnFile("enc -e" + args, other, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(hex(decrypt(*cipherKey, alg, otherCipher)), hex(other));
        }
    }
}

// No outside RC5 here: the published RC5-32/20 and RC5-64/24 block vectors
// are the first CBC block under a zero IV, so the rounds and the block size
// of the parameters must reach the cipher; a padding block follows.
TEST(StdCspCipher, Rc5TakesRoundsAndBlockSizeFromTheParameters)
{
    // The cipher column holds only the first block of the published vectors. The library's output
    // also carries a padding block.
    const struct {
        uint32_t rounds;
        uint32_t blockBits;
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {20, 64, "000102030405060708090a0b0c0d0e0f", "0001020304050607", "2a0edc0e9431ff73"},
        {24, 128, "000102030405060708090a0b0c0d0e0f1011121314151617", "000102030405060708090a0b0c0d0e0f",
         "a46772820edbce0235abea32ae7178da"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        // The block size in bytes: 64 bits gives 8, 128 gives 16. A zero IV makes the first CBC
        // block the raw block cipher's output, because zero XOR plain is plain.
        const uint32_t block = v.blockBits / 8;
        const AlgId alg = rc5(v.rounds, v.blockBits, Data(block, 0));
        const orrin::CipherKeyPtr key = symmetricKey(unhex(v.key));
        const Data cipher = encrypt(*key, alg, unhex(v.plain));
        // One full block of plaintext yields the data block plus one whole padding block; for
        // example, 8 bytes under a 64-bit block become 16.
        ASSERT_EQ(cipher.size(), 2u * block);
        EXPECT_EQ(hex(Data(cipher.begin(), cipher.begin() + block)), v.cipher);
        EXPECT_EQ(hex(decrypt(*key, alg, cipher)), v.plain);
    }
}

// RC5-CBC through the provider with RFC 2040's IVs: the first block of the
// padded output is the RFC's single-block ciphertext. The parameters allow
// 8 rounds and more, so the RFC's 0- to 2-round rows are left to the
// cipher's own test.
TEST(StdCspCipher, Rc5CbcMatchesRfc2040)
{
    int checked = 0;
    // Rows under 8 rounds are skipped because the parameters refuse them; the "rc5 with 7 rounds"
    // case below raises malformed data.
    for (const crypto_test::Rfc2040Vector& v : crypto_test::RFC2040_CBC_VECTORS) {
        if (v.rounds < 8)
            continue;
        SCOPED_TRACE(std::string(v.key) + " rounds " + std::to_string(v.rounds) + " iv " + v.iv);
        // The RFC's own IV goes into the parameters, so the first block depends on the IV being
        // applied, not only on the rounds.
        const AlgId alg = rc5(v.rounds, 64, unhex(v.iv));
        const orrin::CipherKeyPtr key = symmetricKey(unhex(v.key));
        const Data cipher = encrypt(*key, alg, unhex(v.plain));
        // 16 is 8 data bytes plus an 8-byte padding block, which holds for every vector with 8
        // rounds or more that this loop selects.
        ASSERT_EQ(cipher.size(), 16u);
        EXPECT_EQ(hex(Data(cipher.begin(), cipher.begin() + 8)), v.cipher);
        EXPECT_EQ(hex(decrypt(*key, alg, cipher)), v.plain);
        ++checked;
    }
    // Pins the number of selected rows, so a table or filter that selected nothing cannot pass
    // vacuously.
    EXPECT_EQ(checked, 12);
}

// Encryption and decryption with one key and identifier give the plaintext
// back for every symmetric row, the wider Rijndael blocks that a 24- or
// 32-byte IV selects and the password-based rows included.
TEST(StdCspCipher, EveryRowRoundTrips)
{
    // One salt serves all the password-based rows; each row's key bytes act as the password, with
    // 7 iterations.
    const Data salt = randomData(8);
    const struct {
        const char* name;
        AlgId alg;
        uint32_t keyBytes;
        // The ciphertext length must be a multiple of this granule. It is 1 for RC4 and the
        // RC4-based password rows, and the Rijndael block size for the wider-IV rows.
        uint32_t block; // ciphertext granule
    } rows[] = {
        {"des", withIv(AlgId::DES_CBC, randomData(8)), 8, 8},
        {"triple des", withIv(AlgId::DES_EDE3_CBC, randomData(8)), 24, 8},
        {"rc2", rc2(128, randomData(8)), 16, 8},
        {"rc4 absent parameters", AlgId(AlgId::RC4, Bytes()), 7, 1},
        {"rc4 NULL parameters", AlgId(AlgId::RC4), 7, 1},
        {"rc5 64", rc5(12, 64, randomData(8)), 16, 8},
        {"rc5 128", rc5(16, 128, randomData(16)), 10, 16},
        {"aes 16", withIv(AlgId::AES_CBC_192, randomData(16)), 24, 16},
        {"rijndael 24", withIv(AlgId::AES_CBC_192, randomData(24)), 24, 24},
        {"rijndael 32", withIv(AlgId::AES_CBC_256, randomData(32)), 32, 32},
        {"pbe rc4 128", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, salt, 7), 9, 1},
        {"pbe rc4 40", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, salt, 7), 9, 1},
        {"pbe 3des", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, salt, 7), 9, 8},
        {"pbe 2des", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, salt, 7), 9, 8},
        {"pbe rc2 128", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, salt, 7), 9, 8},
        {"pbe rc2 40", pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, salt, 7), 9, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const orrin::CipherKeyPtr key = symmetricKey(randomData(row.keyBytes));
        // At least one byte, so the comparison below has something to compare. At most 100 bytes
        // keeps the cases small.
        const Data plain = randomData(1 + randomBelow(100));
        const Data cipher = encrypt(*key, row.alg, plain);
        // For example, 30 plaintext bytes under the 24-byte Rijndael block give 48 bytes of
        // ciphertext.
        EXPECT_EQ(cipher.size() % row.block, 0u);
        ASSERT_GE(cipher.size(), plain.size());
        // Compares only the leading plain.size() bytes, so a filter that passed the data through
        // unchanged would fail.
        EXPECT_NE(hex(cipher.data(), plain.size()), hex(plain));
        EXPECT_EQ(hex(decrypt(*key, row.alg, cipher)), hex(plain));
    }
}

// A non-exportable key and every identifier without a row answer empty
// without touching the key; the key's get form then raises not found.
TEST(StdCspCipher, DeclinedRequestsAnswerEmpty)
{
    StdCsp csp;
    const Data iv = randomData(8);
    // The third argument marks the key as not exportable. exports is an atomic count of how often
    // the key's bytes were taken, so it must stay at zero here.
    const ExportedTestKey locked(CipherKey::SYMMETRIC, bytes(randomData(16)), false);
    EXPECT_TRUE(csp.createEncryptor(locked, withIv(AlgId::AES_CBC_128, randomData(16))).isNull());
    EXPECT_TRUE(csp.createDecryptor(locked, AlgId(AlgId::RC4)).isNull());
    // The 8-byte iv serves as the salt here, with one iteration.
    EXPECT_TRUE(csp.createEncryptor(locked, pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, iv, 1)).isNull());
    EXPECT_EQ(locked.exports.load(), 0);

    const ExportedTestKey open(CipherKey::SYMMETRIC, bytes(randomData(8)));
    // Other DES and AES modes, the RC5 pad variant, PBE with single DES, PBES2, the key-wrap
    // identifier, digests, a MAC, signature algorithms and a default-constructed AlgId: each must
    // give a null filter in both directions.
    const AlgId declined[] = {
        withIv(AlgId::DES_ECB, iv), withIv(AlgId::DES_OFB, iv), withIv(AlgId::AES_CFB_256, randomData(16)),
        AlgId(AlgId::RC5_CBC_PAD), pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_DES_CBC, iv, 1),
        AlgId(AlgId::PBES2), AlgId(AlgId::PWRI_KEK), AlgId(AlgId::SHA1), AlgId(AlgId::HMAC_WITH_SHA1),
        AlgId(AlgId::SHA1_WITH_RSA), AlgId(AlgId::DSA), AlgId(),
    };
    for (const AlgId& alg : declined) {
        SCOPED_TRACE(alg.getAlgName());
        EXPECT_TRUE(csp.createEncryptor(open, alg).isNull());
        EXPECT_TRUE(csp.createDecryptor(open, alg).isNull());
    }
    // Declining happens before the exportable key's bytes are read, even though this key would
    // allow it.
    EXPECT_EQ(open.exports.load(), 0);

    // Asked through the key rather than StdCsp, a declined identifier becomes a NOT_FOUND raise
    // with a message for each direction.
    const orrin::CipherKeyPtr key = symmetricKey(randomData(8));
    expectRaise(ErrorCode::NOT_FOUND, "Encryption service is not found.",
                [&] { key->getEncryptor(withIv(AlgId::DES_ECB, iv)); });
    expectRaise(ErrorCode::NOT_FOUND, "Decryption service is not found.",
                [&] { key->getDecryptor(AlgId(AlgId::PBES2)); });
}

// The builders' own refusals and the errors of the parameter classes and
// ciphers they pass on, in both directions.
TEST(StdCspCipher, RefusedKeysAndParameters)
{
    const Data iv8 = randomData(8);
    const Data iv16 = randomData(16);
    const Bytes sixteen = bytes(randomData(16));
    // The RSA and DSA keys carry random bytes: only their type decides their cases, which all
    // raise notSymmetric.
    const ExportedTestKey rsaKey(CipherKey::RSA_PRIVATE, sixteen);
    const ExportedTestKey dsaKey(CipherKey::DSA_PUBLIC, sixteen);
    const ExportedTestKey key5(CipherKey::SYMMETRIC, bytes(randomData(5)));
    const ExportedTestKey key16(CipherKey::SYMMETRIC, sixteen);
    const ExportedTestKey key24(CipherKey::SYMMETRIC, bytes(randomData(24)));
    const ExportedTestKey key32(CipherKey::SYMMETRIC, bytes(randomData(32)));
    const char* const notSymmetric = "Cipher key is not symmetric key.";
    const struct {
        const char* name;
        const CipherKey& key;
        AlgId alg;
        int32_t code;
        const char* message; // nullptr: the code alone
    } cases[] = {
        {"des, rsa key", rsaKey, withIv(AlgId::DES_CBC, iv8), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"triple des, dsa key", dsaKey, withIv(AlgId::DES_EDE3_CBC, iv8), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"rc2, rsa key", rsaKey, rc2(128, iv8), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"rc4, rsa key", rsaKey, AlgId(AlgId::RC4), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"rc5, rsa key", rsaKey, rc5(12, 64, iv8), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"aes, rsa key", rsaKey, withIv(AlgId::AES_CBC_256, iv16), ErrorCode::INVALID_ARGUMENT, notSymmetric},
        {"rc2 128 with 40 bits", key5, rc2(128, iv8), ErrorCode::INVALID_ARGUMENT,
         "RC2 symmetric key length too short. required = 128, specified = 40."},
        {"rc2 128 with 256 bits", key32, rc2(128, iv8), ErrorCode::INVALID_ARGUMENT,
         "RC2 symmetric key length too long. required = 128, specified = 256."},
        {"rc2 40 with 128 bits", key16, rc2(40, iv8), ErrorCode::INVALID_ARGUMENT,
         "RC2 symmetric key length too long. required = 40, specified = 128."},
        {"aes without parameters", key16, AlgId(AlgId::AES_CBC_128, Bytes()), ErrorCode::MALFORMED_DATA, nullptr},
        {"aes with NULL parameters", key16, AlgId(AlgId::AES_CBC_128), ErrorCode::MALFORMED_DATA, nullptr},
        {"aes with an 8-byte IV", key16, withIv(AlgId::AES_CBC_128, iv8), ErrorCode::INVALID_ARGUMENT,
         "Invalid AES block size. specified = 8"},
        {"aes with a 5-byte key", key5, withIv(AlgId::AES_CBC_128, iv16), ErrorCode::INVALID_ARGUMENT, nullptr},
        {"aes 256 with a 16-byte key", key16, withIv(AlgId::AES_CBC_256, iv16), ErrorCode::INVALID_ARGUMENT,
         "Symmetric key length does not fit aes-cbc-256. required = 256, specified = 128."},
        {"aes 192 with a 16-byte key", key16, withIv(AlgId::AES_CBC_192, iv16), ErrorCode::INVALID_ARGUMENT,
         "Symmetric key length does not fit aes-cbc-192. required = 192, specified = 128."},
        {"aes 128 with a 32-byte key", key32, withIv(AlgId::AES_CBC_128, iv16), ErrorCode::INVALID_ARGUMENT,
         "Symmetric key length does not fit aes-cbc-128. required = 128, specified = 256."},
        {"rijndael block, aes 256 with a 24-byte key", key24, withIv(AlgId::AES_CBC_256, randomData(32)),
         ErrorCode::INVALID_ARGUMENT, "Symmetric key length does not fit aes-cbc-256. required = 256, specified = 192."},
        {"des with a 16-byte IV", key16, withIv(AlgId::DES_CBC, iv16), ErrorCode::MALFORMED_DATA, nullptr},
        {"des with a 16-byte key", key16, withIv(AlgId::DES_CBC, iv8), ErrorCode::INVALID_ARGUMENT, nullptr},
        {"triple des with a 16-byte key", key16, withIv(AlgId::DES_EDE3_CBC, iv8), ErrorCode::INVALID_ARGUMENT,
         nullptr},
        {"rc4 with an IV", key16, withIv(AlgId::RC4, iv8), ErrorCode::MALFORMED_DATA, nullptr},
        {"rc5 with 7 rounds", key16, rc5(7, 64, iv8), ErrorCode::MALFORMED_DATA, nullptr},
        {"pbe with 0 iterations", key16, pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, iv8, 0),
         ErrorCode::INVALID_ARGUMENT, "Invalid iteration count."},
        {"pbe with NULL parameters", key16, AlgId(AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC), ErrorCode::MALFORMED_DATA,
         "Invalid pkcs12-PbeParams."},
    };
    StdCsp csp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions must raise the same code and message for every case.
        expectRaise(c.code, c.message, [&] { csp.createEncryptor(c.key, c.alg); });
        expectRaise(c.code, c.message, [&] { csp.createDecryptor(c.key, c.alg); });
    }
}

// The password-based rows ask the process selector for the applied cipher:
// ALG 42 gives exactly openssl's triple-DES CBC under the key and IV that
// openssl's PKCS#12 derivation makes of the password.
TEST(StdCspCipher, PasswordBasedTripleDesIsThatOfTheDerivedKeyAndIv)
{
    Openssl openssl;
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    // The password is 1 to 30 bytes, the iterations 1 to 3000, and the plaintext 0 to 79 bytes, so
    // the empty input, which is all padding, is sometimes covered too.
    const Data password = randomData(1 + randomBelow(30));
    const Data salt = randomData(8);
    const uint32_t iterations = 1 + randomBelow(3000);
    const Data plain = randomData(randomBelow(80));
    SCOPED_TRACE("password " + hex(password) + " salt " + hex(salt) + " iterations " + std::to_string(iterations));
    // PKCS#12 key derivation with diversifier 1 for key material and 2 for the IV. The results go
    // straight into openssl's hex -K and -iv options.
    const std::string key = opensslPkcs12Kdf(password, salt, iterations, 24, 1);
    const std::string iv = opensslPkcs12Kdf(password, salt, iterations, 8, 2);
    int status = -1;
    const Data theirs = openssl.runOnFile("enc -e -des-ede3-cbc -K " + key + " -iv " + iv, plain, &status);
    ASSERT_EQ(status, 0);
    const AlgId alg = pbeIdentifier(AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, salt, iterations);
    // The password itself is the symmetric key. Encryption goes through the key's getEncryptor and
    // the process selector, and decryption through StdCsp, so both routes are checked against
    // openssl.
    const orrin::CipherKeyPtr passwordKey = symmetricKey(password);
    EXPECT_EQ(hex(toData(passwordKey->getEncryptor(alg)->computeToBytes(plain.data(), uint32_t(plain.size())))),
              hex(theirs));
    EXPECT_EQ(hex(decrypt(*passwordKey, alg, theirs)), hex(plain));
}

using StdCspRsaCipher = RsaOpensslTest;

// The RSA row pads with PKCS#1 v1.5 whatever the identifier's parameters:
// openssl pkeyutl decrypts our block and we decrypt its.
TEST_F(StdCspRsaCipher, PublicEncryptorAndPrivateDecryptorAgreeWithOpenssl)
{
    // The public half is given as SPKI bytes; the private half is parsed from PKCS#8.
    const ExportedTestKey publicKey(CipherKey::RSA_PUBLIC, key.spki);
    const orrin::RawRsaPrivateCipherKey privateKey{orrin::Pkcs8PrivateKey(orrin::cbytes(key.pkcs8))};
    // The RSA identifier carries a stray INTEGER 7 as parameters, to show that parameters do not
    // change the padding.
    const AlgId odd(AlgId::RSA, orrin::DerEncoder().addInteger(7u, TAG_INTEGER).getBytes());
    for (const AlgId& alg : {AlgId(AlgId::RSA), odd}) {
        const Data message = randomData(1 + randomBelow(200));
        SCOPED_TRACE(hex(message));
        const Data ours = encrypt(publicKey, alg, message);
        // PKCS#1 v1.5 output is as long as the modulus, so 256 bytes means a 2048-bit key. A
        // message of up to 200 bytes fits under its 245-byte limit.
        ASSERT_EQ(ours.size(), 256u);
        write("csp-ours.bin", orrin::cbytes(ours.data(), uint32_t(ours.size())));
        std::string output;
        // PKCS#1 v1.5 encryption is randomized, so ciphertexts cannot be compared; instead each
        // side must decrypt the other's.
        ASSERT_EQ(run("openssl pkeyutl -decrypt -pkeyopt rsa_padding_mode:pkcs1 -inkey key.pem -in csp-ours.bin "
                      "-out csp-ours.plain", &output), 0) << output;
        EXPECT_EQ(hex(read("csp-ours.plain")), hex(message));

        write("csp-theirs.plain", orrin::cbytes(message.data(), uint32_t(message.size())));
        ASSERT_EQ(run("openssl pkeyutl -encrypt -pkeyopt rsa_padding_mode:pkcs1 -pubin -inkey pub.pem "
                      "-in csp-theirs.plain -out csp-theirs.bin", &output), 0) << output;
        // openssl's ciphertext, produced with the public key, must decrypt under the library's
        // private key to the same message.
        EXPECT_EQ(hex(decrypt(privateKey, alg, toData(read("csp-theirs.bin")))), hex(message));
    }
}

// The library's RSA keys are all private: a decryptor, but no encryptor.
TEST_F(StdCspRsaCipher, EachDirectionTakesItsOwnHalf)
{
    StdCsp csp;
    const ExportedTestKey publicKey(CipherKey::RSA_PUBLIC, key.spki);
    const orrin::RawRsaPrivateCipherKey privateKey{orrin::Pkcs8PrivateKey(orrin::cbytes(key.pkcs8))};
    const ExportedTestKey symmetric(CipherKey::SYMMETRIC, bytes(randomData(16)));
    // The private key yields a decryptor, while both encryptor requests below raise because
    // neither key is an RSA public key.
    EXPECT_FALSE(csp.createDecryptor(privateKey, AlgId(AlgId::RSA)).isNull());
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA public key.",
                [&] { csp.createEncryptor(privateKey, AlgId(AlgId::RSA)); });
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA public key.",
                [&] { csp.createEncryptor(symmetric, AlgId(AlgId::RSA)); });
    // A public key cannot serve as the decrypting half.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA private key.",
                [&] { csp.createDecryptor(publicKey, AlgId(AlgId::RSA)); });
    // Through the key and the process selector, as the TLS engine asks.
    EXPECT_FALSE(privateKey.getDecryptor(AlgId(AlgId::RSA)).isNull());
}
