// The CRMF certificate template and its optional validity: presence bits
// decide what is written, elements are read only in tag order, and pyasn1's
// CRMF module reads what we write.

#include "orrin_crmf_cert_template.h"
#include "orrin_crmf_optional_validity.h"
#include "orrin_error_codes.h"
#include "orrin_time.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "prerequisite.h"
#include "python_oracle.h"
#include "x501_name_builder.h"
#include "x509_cert_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::CrmfCertTemplate;
using orrin::CrmfOptionalValidity;
using orrin::ErrorCode::INVALID_ARGUMENT;
using orrin::ErrorCode::MALFORMED_DATA;
using orrin::ErrorCode::NOT_FOUND;
using test_support::expectRaise;
using x501_test::decoded;
using x501_test::spaced;
using x501_test::text;
using x501_test::tlv;

const char* const TEMPLATE_ERROR = "Invalid CRMF certificate template.";
const char* const VALIDITY_ERROR = "Invalid CRMF optional validity.";

orrin::Time utc(int year, int month, int day)
{
    orrin::Time time;
    time.fromDateTime(year, month, day, 0, 0, 0);
    return time;
}

// The elements of a full template, each as written.
const std::string VERSION_ELEMENT = "80 01 02";
const std::string SERIAL_ELEMENT = "81 02 00 FF";
const std::string SIGNING_ALG_ELEMENT = "A2" + x509_test::sha1WithRsa().substr(2);
const std::string ISSUER_ELEMENT = tlv("A3", x509_test::issuerName());
const std::string VALIDITY_ELEMENT =
    tlv("A4", tlv("A0", tlv("17", text("200101000000Z"))) + " " + tlv("A1", tlv("18", text("20500101000000Z"))));
const std::string SUBJECT_ELEMENT = tlv("A5", x509_test::subjectName());
const std::string PUBLIC_KEY_ELEMENT = "A6" + x509_test::publicKeyInfo().substr(2);
const std::string ISSUER_UID_ELEMENT = "87 02 04 F0";
const std::string SUBJECT_UID_ELEMENT = "88 03 00 12 34";
const std::string EXTENSIONS_ELEMENT =
    tlv("A9", tlv("30", "06 03 55 1D 13 01 01 FF " + tlv("04", "30 03 01 01 FF")));

std::string fullTemplate()
{
    return tlv("30", x501_test::joined({VERSION_ELEMENT, SERIAL_ELEMENT, SIGNING_ALG_ELEMENT, ISSUER_ELEMENT,
                                        VALIDITY_ELEMENT, SUBJECT_ELEMENT, PUBLIC_KEY_ELEMENT, ISSUER_UID_ELEMENT,
                                        SUBJECT_UID_ELEMENT, EXTENSIONS_ELEMENT}));
}

TEST(CrmfCertTemplate, EmptyTemplateIsAnEmptySequence)
{
    const CrmfCertTemplate empty;
    EXPECT_EQ(hexOf(empty.toDer()), "30 00");
    EXPECT_TRUE(empty.hasFields(0));
    EXPECT_FALSE(empty.hasFields(CrmfCertTemplate::VERSION));
    EXPECT_EQ(empty.getVersion(), 1u);
    const CrmfCertTemplate back = decoded<CrmfCertTemplate>("30 00");
    for (uint32_t bit = 1; bit <= CrmfCertTemplate::EXTENSIONS; bit <<= 1)
        EXPECT_FALSE(back.hasFields(bit)) << bit;
}

TEST(CrmfCertTemplate, VersionIsTheDerValuePlusOne)
{
    CrmfCertTemplate only;
    only.setVersion(3);
    EXPECT_EQ(hexOf(only.toDer()), "30 03 80 01 02");
    const CrmfCertTemplate back = decoded<CrmfCertTemplate>("30 03 80 01 02");
    EXPECT_EQ(back.getVersion(), 3u);
    EXPECT_TRUE(back.hasFields(CrmfCertTemplate::VERSION));

    for (const char* input : {"30 03 80 01 03", "30 03 80 01 FF", "30 07 80 05 01 00 00 00 00"})
        expectRaise(MALFORMED_DATA, TEMPLATE_ERROR, [&] { decoded<CrmfCertTemplate>(input); });
    CrmfCertTemplate kept;
    kept.setVersion(2);
    expectRaise(INVALID_ARGUMENT, "Invalid certificate version: specified = 4", [&] { kept.setVersion(4); });
    expectRaise(INVALID_ARGUMENT, "Invalid certificate version: specified = 0", [&] { kept.setVersion(0); });
    EXPECT_EQ(kept.getVersion(), 2u);
    EXPECT_EQ(hexOf(kept.toDer()), "30 03 80 01 01");
}

// The setters put each field at its tag: the names EXPLICIT, the other
// structures IMPLICIT, the validity between issuer and subject.
TEST(CrmfCertTemplate, SettersWriteEveryFieldAtItsTag)
{
    const CrmfCertTemplate full = decoded<CrmfCertTemplate>(fullTemplate());
    CrmfCertTemplate built;
    built.setExtensions(full.getExtensions());
    built.setSubject(full.getSubject());
    built.setIssuer(full.getIssuer());
    built.setPublicKey(full.getPublicKey());
    built.setValidity(full.getValidity());
    built.setSigningAlg(full.getSigningAlg());
    built.setSerialNumber(full.getSerialNumber());
    built.setVersion(full.getVersion());
    const std::string withoutUids =
        tlv("30", x501_test::joined({VERSION_ELEMENT, SERIAL_ELEMENT, SIGNING_ALG_ELEMENT, ISSUER_ELEMENT,
                                     VALIDITY_ELEMENT, SUBJECT_ELEMENT, PUBLIC_KEY_ELEMENT, EXTENSIONS_ELEMENT}));
    EXPECT_EQ(hexOf(built.toDer()), spaced(withoutUids));

    CrmfCertTemplate names;
    names.setSubject(full.getSubject());
    names.setIssuer(full.getIssuer());
    EXPECT_EQ(hexOf(names.toDer()), spaced(tlv("30", ISSUER_ELEMENT + " " + SUBJECT_ELEMENT)));
}

TEST(CrmfCertTemplate, DecodesEveryFieldAndWritesItBack)
{
    const CrmfCertTemplate full = decoded<CrmfCertTemplate>(fullTemplate());
    EXPECT_TRUE(full.hasFields(0x3FF));
    EXPECT_EQ(full.getVersion(), 3u);
    EXPECT_EQ(full.getSerialNumber().compare(255), 0);
    EXPECT_EQ(full.getSigningAlg().getAlg(), orrin::AlgId::SHA1_WITH_RSA);
    EXPECT_EQ(hexOf(full.getIssuer().toDer()), spaced(x509_test::issuerName()));
    EXPECT_EQ(hexOf(full.getSubject().toDer()), spaced(x509_test::subjectName()));
    EXPECT_EQ(full.getValidity().getNotBefore().getPosixTime(), utc(2020, 1, 1).getPosixTime());
    EXPECT_EQ(full.getValidity().getNotAfter().getPosixTime(), utc(2050, 1, 1).getPosixTime());
    EXPECT_EQ(hexOf(full.getPublicKey().toDer()), spaced(x509_test::publicKeyInfo()));
    EXPECT_EQ(full.getIssuerUID().getBitLength(), 4u);
    EXPECT_EQ(full.getSubjectUID().getBitLength(), 16u);
    EXPECT_EQ(full.getExtensions().size(), 1u);
    EXPECT_EQ(hexOf(full.toDer()), spaced(fullTemplate()));
}

// Elements are read in tag order only: one out of order, repeated or
// unknown is left over; a broken field fails the template.
TEST(CrmfCertTemplate, RefusesElementsOutOfOrderAndBrokenFields)
{
    const std::string inputs[] = {
        tlv("30", SUBJECT_ELEMENT + " " + ISSUER_ELEMENT),
        tlv("30", SERIAL_ELEMENT + " " + VERSION_ELEMENT),
        tlv("30", SERIAL_ELEMENT + " " + SERIAL_ELEMENT),
        tlv("30", "8A 01 00"),
        tlv("30", "A3 00"),
        tlv("30", "A4 00"),
        tlv("30", "A4 02 05 00"),
        tlv("30", "A2 02 05 00"),
        tlv("30", "81 00"),
        tlv("30", tlv("A3", x509_test::issuerName() + " 05 00")),
        tlv("30", tlv("A9", "30 03 02 01 01")),
        "31 00",
    };
    for (const std::string& input : inputs)
        expectRaise(MALFORMED_DATA, TEMPLATE_ERROR, [&] { decoded<CrmfCertTemplate>(input); });
}

// A shared record is never written through: decoding into a copy starts
// afresh; an own record keeps the values of fields the input lacks.
TEST(CrmfCertTemplate, CopiesAndDecodingKeepTheirOwnRecords)
{
    CrmfCertTemplate original;
    original.setSerialNumber(orrin::BigInt(5));
    CrmfCertTemplate copy = original;
    copy.fromBer(bytesOf("30 03 80 01 01"));
    EXPECT_EQ(copy.getSerialNumber().compare(0), 0);
    EXPECT_FALSE(copy.hasFields(CrmfCertTemplate::SERIAL_NUMBER));
    EXPECT_EQ(original.getSerialNumber().compare(5), 0);
    EXPECT_TRUE(original.hasFields(CrmfCertTemplate::SERIAL_NUMBER));
    EXPECT_FALSE(original.hasFields(CrmfCertTemplate::VERSION));

    original.fromBer(bytesOf("30 03 80 01 01"));
    EXPECT_EQ(original.getSerialNumber().compare(5), 0);
    EXPECT_FALSE(original.hasFields(CrmfCertTemplate::SERIAL_NUMBER));
    EXPECT_EQ(hexOf(original.toDer()), "30 03 80 01 01");
}

TEST(CrmfCertTemplate, ValidityBitOverNoEndStopsTheEncoding)
{
    CrmfCertTemplate withEmptyValidity;
    withEmptyValidity.setValidity(CrmfOptionalValidity());
    expectRaise(NOT_FOUND, "NotBefore or notAfter is required.", [&] { withEmptyValidity.toDer(); });
}

TEST(CrmfOptionalValidity, EitherEndAlone)
{
    struct Case {
        bool notBefore;
        bool notAfter;
        std::string der;
    };
    const std::string before = tlv("A0", tlv("17", text("490101000000Z")));
    const std::string after = tlv("A1", tlv("18", text("20500101000000Z")));
    const Case cases[] = {
        {true, false, tlv("30", before)},
        {false, true, tlv("30", after)},
        {true, true, tlv("30", before + " " + after)},
    };
    for (const Case& c : cases) {
        CrmfOptionalValidity validity;
        if (c.notBefore)
            validity.setNotBefore(utc(2049, 1, 1));
        if (c.notAfter)
            validity.setNotAfter(utc(2050, 1, 1));
        EXPECT_EQ(hexOf(validity.toDer()), spaced(c.der));
        const CrmfOptionalValidity back = decoded<CrmfOptionalValidity>(c.der);
        EXPECT_EQ(back.hasFields(CrmfOptionalValidity::NOT_BEFORE), c.notBefore) << c.der;
        EXPECT_EQ(back.hasFields(CrmfOptionalValidity::NOT_AFTER), c.notAfter) << c.der;
        if (c.notAfter) {
            EXPECT_EQ(back.getNotAfter().getPosixTime(), utc(2050, 1, 1).getPosixTime());
        }
    }
}

TEST(CrmfOptionalValidity, NeedsAnEnd)
{
    expectRaise(NOT_FOUND, "NotBefore or notAfter is required.", [] { CrmfOptionalValidity().toDer(); });
    const std::string before = tlv("A0", tlv("17", text("490101000000Z")));
    const std::string after = tlv("A1", tlv("17", text("490101000000Z")));
    for (const std::string& input : {tlv("30", ""), tlv("30", after + " " + before), tlv("30", before + " " + before),
                                     tlv("30", "A0 00"), tlv("30", "A2 00"), tlv("30", tlv("A0", "02 01 01"))})
        expectRaise(MALFORMED_DATA, VALIDITY_ERROR, [&] { decoded<CrmfOptionalValidity>(input); });
}

// Reads a DER CertTemplate in hex on stdin with pyasn1's CRMF module and
// prints its fields in tag order.
const char* const PYASN1_CERT_TEMPLATE = R"(
import sys
from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc4211
der = bytes.fromhex(sys.stdin.read().strip())
template, rest = decoder.decode(der, asn1Spec=rfc4211.CertTemplate())
assert not rest
assert encoder.encode(template) == der
print(int(template['version']), int(template['serialNumber']), template['signingAlg']['algorithm'])
print(encoder.encode(template['issuer']).hex().upper())
validity = template['validity']
print(validity['notBefore'].getComponent().prettyPrint(), validity['notAfter'].getComponent().prettyPrint())
print(encoder.encode(template['subject']).hex().upper())
print(template['publicKey']['algorithm']['algorithm'], template['publicKey']['subjectPublicKey'].asOctets().hex())
print(template['issuerUID'], template['subjectUID'])
print([str(e['extnID']) for e in template['extensions']])
)";

TEST(CrmfCertTemplate, PyasnReadsWhatWeWrite)
{
    if (!python_oracle::has("pyasn1_modules.rfc4211"))
        MISSING_PREREQUISITE() << "python3-pyasn1-modules is not installed";
    const CrmfCertTemplate full = decoded<CrmfCertTemplate>(fullTemplate());
    const auto run = python_oracle::run(PYASN1_CERT_TEMPLATE, python_oracle::compact(hexOf(full.toDer())));
    // pyasn1 writes the names with their EXPLICIT tags.
    const std::string expected = "2 255 1.2.840.113549.1.1.5\n" + python_oracle::compact(ISSUER_ELEMENT) +
                                 "\n200101000000Z 20500101000000Z\n" + python_oracle::compact(SUBJECT_ELEMENT) +
                                 "\n1.2.840.113549.1.1.1 010203\n1111 0001001000110100\n['2.5.29.19']\n";
    EXPECT_EQ(run.output, expected) << run.error;
}

} // namespace
