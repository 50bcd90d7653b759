// RSA keys that openssl generated: the PKCS#1 private key decodes to the
// numbers openssl prints and encodes back to the very same octets, its
// public half and the SubjectPublicKeyInfo we build equal openssl's, and a
// key we write passes openssl's own consistency check.

#include "orrin_alg_id.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_subject_public_key_info.h"

#include "asn1_test_support.h"
#include "openssl_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using asn1_test::hexOf;
using asn1_test::hexOfValue;
using asn1_test::hexText;
using asn1_test::readFile;
using asn1_test::view;
using orrin::AlgId;
using orrin::Pkcs1RsaPrivateKey;
using orrin::SubjectPublicKeyInfo;

// Each test gets a fresh 2048-bit key from openssl, plus its PKCS#1 private key, RSAPublicKey and
// SubjectPublicKeyInfo as DER files in the test directory.
class RsaKeyOracle : public asn1_test::OpensslOracle {
protected:
    void SetUp() override
    {
        OpensslOracle::SetUp();
        // If the base setup skipped the test (no openssl) or failed fatally, nothing else may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out key.pem 2>/dev/null"
                " && openssl rsa -in key.pem -traditional -outform DER -out pkcs1.der 2>/dev/null"
                " && openssl rsa -in key.pem -RSAPublicKey_out -outform DER -out rsapub.der 2>/dev/null"
                " && openssl pkey -in key.pem -pubout -outform DER -out spki.der");
        pkcs1 = readFile(dir.file("pkcs1.der"));
        ASSERT_FALSE(pkcs1.empty());
        // The decoded key is shared by all three tests, which then compare against openssl's
        // files.
        key.fromBer(view(pkcs1));
    }

    std::string pkcs1;
    Pkcs1RsaPrivateKey key;
};

TEST_F(RsaKeyOracle, PrivateKeyDecodesToOpensslsNumbersAndEncodesBack)
{
    // openssl's integers of the RSAPrivateKey in order: version first, then the eight components,
    // so component i is at expected[i + 1].
    const std::vector<std::string> expected = integers("pkcs1.der");
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(expected[0], "0");
    const orrin::BigInt* values[] = {&key.getModulus(),  &key.getPublicExponent(), &key.getPrivateExponent(),
                                     &key.getPrime1(),   &key.getPrime2(),         &key.getExponent1(),
                                     &key.getExponent2(), &key.getCoefficient()};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(hexOfValue(*values[i]), expected[i + 1]) << "component " << i + 1;
    // A 2048-bit modulus takes 256 octets.
    EXPECT_EQ(key.getModulus().getByteLength(false), 256u);
    EXPECT_EQ(hexOf(key.toDer()), hexText(pkcs1));
}

TEST_F(RsaKeyOracle, PublicHalfAndSubjectPublicKeyInfoEqualOpensslsOctets)
{
    const orrin::Bytes publicKey = key.toPublicKey().toDer();
    EXPECT_EQ(hexOf(publicKey), hexText(readFile(dir.file("rsapub.der"))));

    SubjectPublicKeyInfo spki;
    spki.setAlgorithm(AlgId(AlgId::RSA));
    spki.setSubjectPublicKey(publicKey);
    const std::string expected = readFile(dir.file("spki.der"));
    EXPECT_EQ(hexOf(spki.toDer()), hexText(expected));
    EXPECT_TRUE(SubjectPublicKeyInfo(view(expected)).equals(spki));

    // The key identifier is the SHA-1 of the RSAPublicKey octets.
    const std::string digest = openssl("openssl dgst -sha1 -r rsapub.der");
    // "dgst -r" prints the 40 hex digits of the 20-octet SHA-1 first, followed by the file name,
    // so only the first 40 characters are the digest.
    EXPECT_EQ(hexOf(spki.getPublicKeyId()), hexOf(asn1_test::bytesOf(digest.substr(0, 40))));
}

TEST_F(RsaKeyOracle, KeyWrittenFromSettersPassesOpensslsCheck)
{
    // Version is left at its default; every one of the eight components is copied from openssl's
    // key.
    Pkcs1RsaPrivateKey built;
    built.setModulus(key.getModulus());
    built.setPublicExponent(key.getPublicExponent());
    built.setPrivateExponent(key.getPrivateExponent());
    built.setPrime1(key.getPrime1());
    built.setPrime2(key.getPrime2());
    built.setExponent1(key.getExponent1());
    built.setExponent2(key.getExponent2());
    built.setCoefficient(key.getCoefficient());
    writeFile("built.der", built.toDer());
    std::string output;
    EXPECT_EQ(opensslStatus("openssl rsa -inform DER -in built.der -check -noout", &output), 0) << output;
    EXPECT_NE(output.find("RSA key ok"), std::string::npos) << output;

    // A swapped prime is caught by the same check: it really looks.
    built.setPrime1(key.getPrime2());
    writeFile("broken.der", built.toDer());
    // The exit status is not checked here; only the "not ok" text must appear.
    opensslStatus("openssl rsa -inform DER -in broken.der -check -noout", &output);
    EXPECT_NE(output.find("RSA key not ok"), std::string::npos) << output;
}

} // namespace
