// Signature structures against openssl's signatures: the DigestInfo that
// openssl's RSA signature carries (recovered from the signature) is the one
// we build for the same digest, and the Dss-Sig-Value of openssl's DSA
// signature decodes to the r and s it prints and encodes back unchanged.

#include "orrin_alg_id.h"
#include "orrin_dss_sig_value.h"
#include "orrin_pkcs7_digest_info.h"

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

// Every test signs the same message, written once into the test directory before the test body
// runs.
class SignatureValuesOracle : public asn1_test::OpensslOracle {
protected:
    void SetUp() override
    {
        OpensslOracle::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.write("message.txt", "The quick brown fox jumps over the lazy dog"));
    }
};

TEST_F(SignatureValuesOracle, DigestInfoOfOpensslsRsaSignatures)
{
    // One 1024-bit RSA key serves all six digests.
    openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out rsa.pem 2>/dev/null");
    struct Digest {
        const char* option;
        orrin::AlgId::ALG alg;
    };
    const Digest digests[] = {
        {"md5", orrin::AlgId::MD5},         {"sha1", orrin::AlgId::SHA1},
        {"sha224", orrin::AlgId::SHA2_224}, {"sha256", orrin::AlgId::SHA2_256},
        {"sha384", orrin::AlgId::SHA2_384}, {"sha512", orrin::AlgId::SHA2_512},
    };
    for (const Digest& digest : digests) {
        SCOPED_TRACE(digest.option);
        const std::string name = digest.option;
        // Writes the raw digest, signs it with PKCS#1 v1.5, then uses verifyrecover to get back
        // the signed DigestInfo DER from inside the signature.
        openssl("openssl dgst -" + name + " -binary -out " + name + ".bin message.txt"
                " && openssl dgst -" + name + " -sign rsa.pem -out " + name + ".sig message.txt"
                " && openssl pkeyutl -verifyrecover -inkey rsa.pem -in " + name + ".sig -out " + name + ".der");
        orrin::Pkcs7DigestInfo info;
        info.setDigestAlgorithm(orrin::AlgId(digest.alg));
        info.setDigest(asn1_test::fromString(readFile(dir.file(name + ".bin"))));
        const std::string recovered = readFile(dir.file(name + ".der"));
        // Built from the raw digest and the algorithm alone, our DigestInfo must equal the
        // recovered one exactly, parameters included.
        EXPECT_EQ(hexOf(info.toDer()), hexText(recovered));

        orrin::Pkcs7DigestInfo decoded;
        decoded.fromBer(view(recovered));
        EXPECT_EQ(decoded.getDigestAlgorithm().getAlg(), digest.alg);
    }
}

TEST_F(SignatureValuesOracle, DssSigValueOfOpensslsDsaSignature)
{
    // DSA parameters, key, public key, and a SHA-1 signature whose file is a DER Dss-Sig-Value.
    openssl("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -out params.pem 2>/dev/null"
            " && openssl genpkey -paramfile params.pem -out dsa.pem"
            " && openssl pkey -in dsa.pem -pubout -out dsa.pub"
            " && openssl dgst -sha1 -sign dsa.pem -out dsa.sig message.txt");
    const std::string signature = readFile(dir.file("dsa.sig"));
    const orrin::DssSigValue value(view(signature));
    // openssl's two integers of the signature, r first and then s.
    const std::vector<std::string> expected = integers("dsa.sig");
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(hexOfValue(value.getR()), expected[0]);
    EXPECT_EQ(hexOfValue(value.getS()), expected[1]);

    // Written again from the two numbers, the signature still verifies.
    orrin::DssSigValue rebuilt;
    rebuilt.setR(value.getR());
    rebuilt.setS(value.getS());
    writeFile("rebuilt.sig", rebuilt.toDer());
    // Rebuilt from r and s alone, the octets match openssl's, and the status check below shows
    // openssl still accepts them.
    EXPECT_EQ(hexOf(rebuilt.toDer()), hexText(signature));
    std::string output;
    EXPECT_EQ(opensslStatus("openssl dgst -sha1 -verify dsa.pub -signature rebuilt.sig message.txt", &output), 0)
        << output;
}

} // namespace
