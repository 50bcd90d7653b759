// Certificates signed through the process selector with keys that openssl
// made: openssl reads and verifies them, python's cryptography checks the
// signature over the TBSCertificate it finds, and our own decoder reads
// back what was signed.

#include "orrin_alg_id.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_time.h"
#include "orrin_validity_period.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_extensions.h"
#include "orrin_x509_signed_cert_fields.h"

#include "../pki/asn1_test_support.h"
#include "../pki/python_oracle.h"
#include "../pki/x501_name_builder.h"
#include "expect_raise.h"
#include "prerequisite.h"
#include "rsa_openssl_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::X509CertFields;
using orrin::X509SignedCertFields;
using test_support::expectRaise;
using x501_test::tlv;

// Reads a certificate's DER file named on each input line and prints the
// version, serial number, subject, extension OIDs and whether its
// signature verifies over its TBSCertificate with its own public key.
const char* const VERIFY_SELF_SIGNED = R"(
import sys
from cryptography import x509
from cryptography.hazmat.primitives.asymmetric import padding
for path in sys.stdin.read().splitlines():
    cert = x509.load_der_x509_certificate(open(path, 'rb').read())
    try:
        cert.public_key().verify(cert.signature, cert.tbs_certificate_bytes, padding.PKCS1v15(),
                                 cert.signature_hash_algorithm)
        verdict = 'verified'
    except Exception as e:
        verdict = 'refused ' + repr(e)
    print(cert.version.name, format(cert.serial_number, 'X'), cert.subject.rfc4514_string(),
          ','.join(e.oid.dotted_string for e in cert.extensions), verdict)
)";

class X509CertSigningTest : public crypto_test::RsaOpensslTest {
protected:
    orrin::RawRsaPrivateCipherKey signingKey() const
    {
        return orrin::RawRsaPrivateCipherKey(orrin::Pkcs8PrivateKey(orrin::cbytes(key.pkcs8)));
    }

    // A self-signed TBSCertificate of the openssl key, valid from yesterday
    // for a year, serial 0x1234567890ABCDEF; version 3 adds a critical
    // basicConstraints (cA) and the subject key identifier.
    X509CertFields selfSignedFields(AlgId::ALG alg, uint32_t version) const
    {
        const orrin::SubjectPublicKeyInfo spki{orrin::cbytes(key.spki)};
        X509CertFields fields;
        fields.setVersion(version);
        orrin::BigInt serial;
        serial.setUnsignedBeBytes(bytesOf("12 34 56 78 90 AB CD EF"));
        fields.setSerialNumber(serial);
        fields.setSignature(AlgId(alg));
        const orrin::X501Dn name = x501_test::decoded<orrin::X501Dn>(x501_test::name(
            {x501_test::rdn({x501_test::ava(x501_test::O, "0C", x501_test::text("Vexal"))}),
             x501_test::rdn({x501_test::cn("signing test")})}));
        fields.setIssuer(name);
        fields.setSubject(name);
        orrin::ValidityPeriod validity;
        validity.setNotBefore(orrin::Time::now().addDays(-1));
        validity.setNotAfter(orrin::Time::now().addYears(1));
        fields.setValidity(validity);
        fields.setSubjectPublicKeyInfo(spki);
        if (version == 3) {
            const std::string basicConstraints = tlv("30", "06 03 55 1D 13 01 01 FF " + tlv("04", "30 03 01 01 FF"));
            const std::string keyId =
                tlv("30", "06 03 55 1D 0E " + tlv("04", tlv("04", hexOf(spki.getPublicKeyId()))));
            fields.setExtensions(x501_test::decoded<orrin::X509Extensions>(tlv("30", basicConstraints + keyId)));
        }
        return fields;
    }
};

// Each signature algorithm and version: openssl verifies the self-signature
// (SHA-1 only at the lowest authentication level, where OpenSSL 3 still
// accepts it) and python finds the fields we wrote.
TEST_F(X509CertSigningTest, OpensslAndCryptographyVerifyOurCertificates)
{
    if (!python_oracle::has("cryptography"))
        MISSING_PREREQUISITE() << "python3-cryptography is not installed";
    struct Case {
        AlgId::ALG alg;
        uint32_t version;
        const char* authLevel;
        std::string expected;
    };
    const std::string extensions = " 2.5.29.19,2.5.29.14 verified";
    const Case cases[] = {
        {AlgId::SHA1_WITH_RSA, 3, "0", "v3 1234567890ABCDEF CN=signing test,O=Vexal" + extensions},
        {AlgId::SHA2_256_WITH_RSA, 3, "1", "v3 1234567890ABCDEF CN=signing test,O=Vexal" + extensions},
        {AlgId::SHA2_512_WITH_RSA, 1, "1", "v1 1234567890ABCDEF CN=signing test,O=Vexal  verified"},
    };
    const orrin::RawRsaPrivateCipherKey signer = signingKey();
    for (const Case& c : cases) {
        const std::string name = std::string("signed-") + AlgId::getAlgName(c.alg);
        X509SignedCertFields signedFields;
        signedFields.sign(selfSignedFields(c.alg, c.version), signer);
        write(name + ".der", signedFields.toDer());
        std::string output;
        ASSERT_EQ(run("openssl x509 -inform DER -in " + name + ".der -out " + name + ".pem && openssl verify "
                      "-check_ss_sig -auth_level " + c.authLevel + " -CAfile " + name + ".pem " + name + ".pem",
                      &output),
                  0)
            << output;
        EXPECT_NE(output.find(name + ".pem: OK"), std::string::npos) << output;
        const auto python = python_oracle::run(VERIFY_SELF_SIGNED, file(name + ".der") + "\n");
        EXPECT_EQ(python.output, c.expected + "\n") << python.error;
    }
}

// After signing, the encoding reads back to what was signed, with the
// algorithm inside the TBSCertificate outside it too; a 2048-bit signature
// is a BIT STRING of 256 octets with no unused bits.
TEST_F(X509CertSigningTest, SignedCertificateReadsBackAsSigned)
{
    const X509CertFields tbs = selfSignedFields(AlgId::SHA2_256_WITH_RSA, 3);
    X509SignedCertFields signedFields;
    signedFields.sign(tbs, signingKey());
    EXPECT_TRUE(signedFields.getSignatureAlgorithm().equals(signedFields.getCertFields().getSignature()));
    EXPECT_EQ(hexOf(signedFields.getTbsDer()), hexOf(tbs.toDer()));
    const orrin::Bytes der = signedFields.toDer();
    const orrin::X509Cert cert(der);
    EXPECT_EQ(hexOf(cert.getSignedCertFields().getTbsDer()), hexOf(signedFields.getTbsDer()));
    EXPECT_EQ(hexOf(cert.getSignedCertFields().toDer()), hexOf(der));
    EXPECT_EQ(cert.getSignatureAlgorithm().getAlg(), AlgId::SHA2_256_WITH_RSA);
    EXPECT_EQ(cert.getCertFields().getVersion(), 3u);
    EXPECT_EQ(cert.getCertFields().getExtensions().size(), 2u);
    EXPECT_TRUE(cert.getCertFields().getSubject().equalsExactly(tbs.getSubject()));

    const orrin::Bits& signature = cert.getSignedCertFields().getSignatureValue();
    ASSERT_EQ(signature.getBitLength(), 2048u);
    const orrin::Bytes tail(der.data() + der.length() - 261, 5);
    EXPECT_EQ(hexOf(tail), "03 82 01 01 00");
}

// The signing service is looked up after the TBSCertificate is encoded; the
// fields assigned before a failure keep their new values. A digest is no
// signature algorithm, and a DSA signature needs a DSA key.
TEST_F(X509CertSigningTest, FailuresOfEncodingAndLookUpPassThrough)
{
    const orrin::RawRsaPrivateCipherKey signer = signingKey();
    X509SignedCertFields signedFields;
    const X509CertFields digestSigned = selfSignedFields(AlgId::SHA1, 3);
    expectRaise(orrin::ErrorCode::NOT_FOUND, "Signing service is not found.",
                [&] { signedFields.sign(digestSigned, signer); });
    EXPECT_EQ(hexOf(signedFields.getTbsDer()), hexOf(digestSigned.toDer()));
    EXPECT_EQ(signedFields.getSignatureAlgorithm().getAlg(), AlgId::SHA1);
    EXPECT_TRUE(signedFields.getSignatureValue().isEmpty());
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Cipher key is not DSA private key.",
                [&] { signedFields.sign(selfSignedFields(AlgId::DSA_WITH_SHA1, 3), signer); });

    X509CertFields unencodable = selfSignedFields(AlgId::SHA1_WITH_RSA, 1);
    unencodable.setValidity(orrin::ValidityPeriod());
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr, [&] { signedFields.sign(unencodable, signer); });
}

} // namespace
