// The signed certificate keeps the TBSCertificate bytes it read and writes
// them back unchanged; the certificate object keeps the whole encoding.

#include "orrin_error_codes.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_signed_cert_fields.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "x501_name_builder.h"
#include "x509_cert_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::ErrorCode::ASN1_MALFORMED;
using orrin::ErrorCode::MALFORMED_DATA;
using orrin::X509Cert;
using orrin::X509SignedCertFields;
using test_support::expectRaise;
using x501_test::spaced;
using x501_test::tlv;
using x509_test::sha1WithRsa;
using x509_test::tbs;
using x509_test::versionElement;

std::string certificate(const std::string& tbsHex, const std::string& signature = "03 03 00 AB CD")
{
    // The signature defaults to a BIT STRING of three content octets with no unused bits (00), so
    // it carries 16 bits. The outer SEQUENCE gets a definite length worked out by tlv.
    return tlv("30", tbsHex + " " + sha1WithRsa() + " " + signature);
}

// The TBSCertificate of the builder with an indefinite outer length.
std::string indefiniteTbs()
{
    // Dropping the first two octets removes the SEQUENCE tag and a one-octet length. That works
    // only while the builder's TBS contents stay under 128 octets; the contents are then closed
    // with the end-of-contents octets 00 00.
    const std::string definite = tbs(versionElement("02"));
    const orrin::Bytes der = bytesOf(definite);
    return "30 80 " + hexOf(orrin::Bytes(der.data() + 2, der.length() - 2)) + " 00 00";
}

// A default object has no encoding and no algorithm, and reports version 1, which is the value
// when no version element is present.
TEST(X509SignedCertFields, DefaultHoldsNothing)
{
    const X509SignedCertFields fields;
    EXPECT_TRUE(fields.getTbsDer().isEmpty());
    EXPECT_TRUE(fields.getSignatureValue().isEmpty());
    EXPECT_EQ(fields.getSignatureAlgorithm().getAlg(), orrin::AlgId::UNKNOWN);
    EXPECT_EQ(fields.getCertFields().getVersion(), 1u);
}

// DER comes back octet for octet; a BER TBSCertificate comes back in its
// own BER, the outer SEQUENCE in DER; a signature with unused bits keeps its
// length.
TEST(X509SignedCertFields, WritesBackTheBytesThatWereSigned)
{
    // The input to parse, the encoding toDer must give back, and the bit length the signature must
    // report.
    struct Case {
        std::string input;
        std::string expected;
        uint64_t signatureBits;
    };
    // Four unused bits out of two content octets leave 16 - 4 = 12 signature bits.
    const std::string withUnusedBits = "03 03 04 AB C0";
    // The fourth case keeps its indefinite-length TBS on output. The fifth has an indefinite outer
    // SEQUENCE, which comes back with a definite length around the same TBS.
    const Case cases[] = {
        {certificate(tbs(versionElement("02"))), certificate(tbs(versionElement("02"))), 16},
        {certificate(tbs("")), certificate(tbs("")), 16},
        {certificate(tbs(""), withUnusedBits), certificate(tbs(""), withUnusedBits), 12},
        {certificate(indefiniteTbs()), certificate(indefiniteTbs()), 16},
        {"30 80 " + tbs("") + " " + sha1WithRsa() + " 03 03 00 AB CD 00 00", certificate(tbs("")), 16},
    };
    for (const Case& c : cases) {
        const X509Cert cert(bytesOf(c.input));
        const X509SignedCertFields& fields = cert.getSignedCertFields();
        // toDer rebuilds the outer SEQUENCE, while getDer returns the input exactly as given, so
        // in the fifth case the two differ.
        EXPECT_EQ(hexOf(fields.toDer()), spaced(c.expected));
        EXPECT_EQ(hexOf(cert.getDer()), spaced(c.input));
        EXPECT_EQ(fields.getSignatureValue().getBitLength(), c.signatureBits);
        EXPECT_EQ(cert.getSignatureAlgorithm().getAlg(), orrin::AlgId::SHA1_WITH_RSA);
        // Serial 5 comes from the default "02 01 05" of tbs.
        EXPECT_EQ(cert.getCertFields().getSerialNumber().compare(5), 0);
    }
    const X509Cert ber(bytesOf(certificate(indefiniteTbs())));
    EXPECT_EQ(hexOf(ber.getSignedCertFields().getTbsDer()), spaced(indefiniteTbs()));
    // The version INTEGER 2 inside [0] is read as version 3.
    EXPECT_EQ(ber.getCertFields().getVersion(), 3u);
}

TEST(X509SignedCertFields, RefusesMalformedCertificates)
{
    // The inputs are: version content 03; an optional element tagged 84; no signature; no
    // signature algorithm; the signature as an OCTET STRING; an element after the signature; an
    // outer SET; and a SEQUENCE holding only an INTEGER.
    const std::string inputs[] = {
        certificate(tbs(versionElement("03"))),
        certificate(tbs("", "02 01 05", "84 01 00")),
        tlv("30", tbs("") + " " + sha1WithRsa()),
        tlv("30", tbs("") + " 03 01 00"),
        tlv("30", tbs("") + " " + sha1WithRsa() + " 04 01 00"),
        tlv("30", tbs("") + " " + sha1WithRsa() + " 03 01 00 05 00"),
        tlv("31", tbs("") + " " + sha1WithRsa() + " 03 01 00"),
        "30 05 02 01 05",
    };
    for (const std::string& input : inputs) {
        // The constructor and fromBer must refuse each input with the same code and message.
        expectRaise(MALFORMED_DATA, "Invalid certificate.", [&] { X509Cert cert(bytesOf(input)); });
        X509SignedCertFields fields;
        expectRaise(MALFORMED_DATA, "Invalid certificate.", [&] { fields.fromBer(bytesOf(input)); });
    }
}

TEST(X509Cert, RefusesBytesAfterTheCertificate)
{
    // A trailing octet after a whole certificate gets the ASN.1 error, not the certificate error.
    expectRaise(ASN1_MALFORMED, "Incomplete ASN.1", [] { X509Cert cert(bytesOf(certificate(tbs("")) + " 00")); });
}

TEST(X509Cert, DefaultAndCopiesKeepTheBytes)
{
    const X509Cert empty;
    EXPECT_TRUE(empty.getDer().isEmpty());
    EXPECT_TRUE(empty.getSignedCertFields().getTbsDer().isEmpty());

    const X509Cert cert(bytesOf(certificate(tbs(versionElement("02")))));
    X509Cert copy;
    // Copy assignment into a default object must carry over both the bytes and the decoded fields.
    copy = cert;
    EXPECT_EQ(hexOf(copy.getDer()), hexOf(cert.getDer()));
    EXPECT_EQ(copy.getCertFields().getVersion(), 3u);
}

} // namespace
