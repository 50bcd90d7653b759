// The PKCS#12 password-based encryption of the standard provider judged on
// encrypted PKCS#8 private keys: openssl pkcs8 -v1 encrypts a key with each
// scheme and we decrypt it, we encrypt one and openssl decrypts it. openssl
// hands the derivation the password as a BMPString with two zero bytes
// after it; our provider takes the key bytes as they are, so the test gives
// it those bytes.

#include "orrin_asn1_parser.h"
#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "prerequisite.h"
#include "rsa_openssl_fixture.h"

#include "pbe_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace crypto_test;
using orrin::AlgId;
using orrin::Bytes;
using orrin::TAG_OCTET_STRING;
using orrin::TAG_SEQUENCE;

namespace {

const char* const LEGACY = " -provider legacy -provider default";

// A fresh password of letters and digits, safe on a command line.
std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    for (uint32_t n = 1 + randomBelow(20); n > 0; --n)
        text += alphabet[randomBelow(sizeof alphabet - 1)];
    return text;
}

orrin::CipherKeyPtr bmpPasswordKey(const std::string& text)
{
    Data bmp;
    for (char c : text) {
        bmp.push_back(0);
        bmp.push_back(static_cast<uint8_t>(c));
    }
    bmp.push_back(0);
    bmp.push_back(0);
    return orrin::smart_ptr<orrin::RawSymmetricCipherKey>::create(Bytes(bmp.data(), uint32_t(bmp.size())));
}

// EncryptedPrivateKeyInfo: SEQUENCE { AlgorithmIdentifier, OCTET STRING }.
struct EncryptedKey {
    AlgId alg;
    Bytes data;
};

EncryptedKey parse(const Bytes& der)
{
    EncryptedKey key;
    orrin::Asn1Parser parser{orrin::cbytes(der)};
    parser.enter(TAG_SEQUENCE);
    key.alg.fromBer(parser);
    key.data = parser.readOctetString(TAG_OCTET_STRING);
    parser.leave();
    return key;
}

Bytes assemble(const AlgId& alg, const Bytes& data)
{
    orrin::DerEncoder der;
    der.append(alg.toDer()).addOctetString(data, TAG_OCTET_STRING).wrapSequence();
    return der.getBytes();
}

} // namespace

class PbePkcs8Oracle : public RsaOpensslTest {
protected:
    void SetUp() override
    {
        RsaOpensslTest::SetUp();
        if (!Openssl().legacyAvailable())
            MISSING_PREREQUISITE() << "OpenSSL's legacy provider is not available";
    }
};

TEST_F(PbePkcs8Oracle, WeDecryptWhatOpensslEncryptsWithEachScheme)
{
    for (const Pkcs12Scheme& scheme : PKCS12_SCHEMES) {
        const std::string password = randomPassword();
        SCOPED_TRACE(std::string(scheme.opensslName) + " password " + password);
        const std::string name = std::string("theirs-") + scheme.opensslName + ".der";
        std::string output;
        ASSERT_EQ(run("openssl pkcs8 -topk8 -v1 " + std::string(scheme.opensslName) + " -in key.pem -passout pass:" +
                          password + " -outform DER -out " + name + LEGACY,
                      &output),
                  0)
            << output;
        const EncryptedKey encrypted = parse(read(name));
        ASSERT_EQ(encrypted.alg.getAlg(), scheme.alg);
        const orrin::FilterPtr decryptor = bmpPasswordKey(password)->getDecryptor(encrypted.alg);
        EXPECT_EQ(hex(decryptor->computeToBytes(encrypted.data.data(), encrypted.data.length())), hex(key.pkcs8));
    }
}

TEST_F(PbePkcs8Oracle, OpensslDecryptsWhatWeEncryptWithEachScheme)
{
    for (const Pkcs12Scheme& scheme : PKCS12_SCHEMES) {
        const std::string password = randomPassword();
        const Data salt = randomData(8);
        const uint32_t iterations = 1 + randomBelow(2048);
        SCOPED_TRACE(std::string(scheme.opensslName) + " password " + password + " salt " + hex(salt) +
                     " iterations " + std::to_string(iterations));
        const AlgId alg = pbeIdentifier(scheme.alg, salt, iterations);
        const orrin::FilterPtr encryptor = bmpPasswordKey(password)->getEncryptor(alg);
        const std::string name = std::string("ours-") + scheme.opensslName;
        write(name + ".der", orrin::cbytes(assemble(alg, encryptor->computeToBytes(key.pkcs8.data(), key.pkcs8.length()))));
        std::string output;
        ASSERT_EQ(run("openssl pkcs8 -inform DER -in " + name + ".der -passin pass:" + password +
                          " -outform DER -out " + name + ".plain.der" + LEGACY,
                      &output),
                  0)
            << output;
        // openssl writes the decrypted key in its PKCS#1 form.
        EXPECT_EQ(hex(read(name + ".plain.der")), hex(read("key.pkcs1.der")));
    }
}
