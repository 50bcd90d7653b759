// Names, general names, validity and extensions of certificates that the
// openssl command line made: every structure reads, re-encodes to openssl's
// bytes and shows the values openssl shows. Our own encodings of names and
// key identifiers are judged by pyasn1's DER encoder and decoder.

#include "orrin_asn1_parser.h"
#include "orrin_asn1_util.h"
#include "orrin_validity_period.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_general_names.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_extension_type.h"
#include "orrin_x509_extensions.h"
#include "orrin_x509_subject_key_id_value.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "python_oracle.h"
#include "temp_dir.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using asn1_test::readFile;
using asn1_test::view;
using python_oracle::compact;

constexpr uint32_t TAG_SEQUENCE = 0x20000010;
constexpr uint32_t TAG_EXTENSIONS = 0xA0000003;

const uint8_t OID_SUBJECT_ALT_NAME[] = {0x55, 0x1D, 0x11};
const uint8_t OID_BASIC_CONSTRAINTS[] = {0x55, 0x1D, 0x13};

std::string str(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

// The text with every attribute type name in lower case: the characters
// from the start, or from a comma or plus sign that no backslash escapes, up
// to the next equals sign.
std::string lowerTypeNames(std::string text)
{
    bool inType = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (inType) {
            if (text[i] == '=')
                inType = false;
            else
                text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        } else if (text[i] == '\\') {
            ++i;
        } else if (text[i] == ',' || text[i] == '+') {
            inType = true;
        }
    }
    return text;
}

// The elements of a TBSCertificate, each as encoded.
struct TbsElements {
    orrin::Bytes serial;
    orrin::Bytes issuer;
    orrin::Bytes validity;
    orrin::Bytes subject;
    orrin::Bytes extensions; // the SEQUENCE inside [3]
};

TbsElements split(const std::string& certificate)
{
    TbsElements out;
    orrin::Asn1Parser parser(view(certificate));
    parser.enter(TAG_SEQUENCE);
    parser.enter(TAG_SEQUENCE);
    parser.readTlv(); // [0] version
    out.serial = parser.readTlv();
    parser.readTlv(); // signature
    out.issuer = parser.readTlv();
    out.validity = parser.readTlv();
    out.subject = parser.readTlv();
    parser.readTlv(); // subjectPublicKeyInfo
    out.extensions = parser.readExplicitTlv(TAG_EXTENSIONS);
    return out;
}

class X509NamesOpensslOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
    }

    std::string openssl(const std::string& arguments)
    {
        const auto run = outside_tool::runCommand("cd " + dir.path + " && openssl " + arguments, "");
        EXPECT_EQ(run.status, 0) << arguments << "\n" << run.error;
        return run.output;
    }

    // A self-signed certificate of the configuration, in DER.
    std::string certificate(const std::string& config)
    {
        std::ofstream(dir.file("cert.cnf")) << config;
        openssl("req -x509 -utf8 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem -days 30 "
                "-config cert.cnf -outform DER -out cert.der");
        return readFile(dir.file("cert.der"));
    }

    test_support::TempDir dir;
};

const char* const CONFIG = "[req]\n"
                           "prompt = no\n"
                           "distinguished_name = dn\n"
                           "x509_extensions = ext\n"
                           "string_mask = utf8only\n"
                           "[dn]\n"
                           "C = JP\n"
                           "O = Example, \\\"Org\\\" <x>;\n"
                           "OU = caf\xC3\xA9 \\\\ back\n"
                           "1.CN = b\n"
                           "2.CN = \"#a \"\n"
                           "3.CN = \" lead\"\n"
                           "[ext]\n"
                           "subjectKeyIdentifier = hash\n"
                           "authorityKeyIdentifier = keyid:always,issuer:always\n"
                           "basicConstraints = critical,CA:TRUE\n"
                           "subjectAltName = @alt\n"
                           "[alt]\n"
                           "DNS.1 = example.com\n"
                           "email.1 = a@example.com\n"
                           "URI.1 = http://example.com/x\n"
                           "IP.1 = 127.0.0.1\n"
                           "IP.2 = ::1\n"
                           "RID.1 = 1.2.3.4\n"
                           "otherName.1 = 1.2.3.4;UTF8:hello\n"
                           "dirName.1 = dir\n"
                           "[dir]\n"
                           "CN = directory\n";

TEST_F(X509NamesOpensslOracle, NamesReadReEncodeAndShowAsOpensslDoes)
{
    const std::string der = certificate(CONFIG);
    ASSERT_FALSE(der.empty());
    const TbsElements tbs = split(der);

    orrin::X501Dn subject;
    subject.fromBer(tbs.subject);
    orrin::X501Dn issuer;
    issuer.fromBer(tbs.issuer);
    EXPECT_EQ(subject.size(), 6u);
    EXPECT_EQ(hexOf(subject.toDer()), hexOf(tbs.subject));
    EXPECT_TRUE(subject.equalsExactly(issuer));

    // openssl's RFC 2253 form escapes as our standard notation does (bytes
    // above 0x7F as \XX); it writes upper-case short type names.
    std::string theirs = openssl("x509 -inform DER -in cert.der -noout -subject -nameopt RFC2253");
    ASSERT_EQ(theirs.rfind("subject=", 0), 0u) << theirs;
    theirs = theirs.substr(8, theirs.find('\n') - 8);
    EXPECT_EQ(str(subject.toString()), lowerTypeNames(theirs));
}

TEST_F(X509NamesOpensslOracle, ExtensionsAndGeneralNames)
{
    const std::string der = certificate(CONFIG);
    ASSERT_FALSE(der.empty());
    const TbsElements tbs = split(der);

    orrin::ValidityPeriod validity;
    validity.fromBer(tbs.validity);
    EXPECT_EQ(hexOf(validity.toDer()), hexOf(tbs.validity));
    EXPECT_EQ(validity.getNotAfter().getJulianSecond() - validity.getNotBefore().getJulianSecond(), 30 * 86400);

    orrin::X509Extensions extensions;
    extensions.fromBer(tbs.extensions);
    EXPECT_EQ(hexOf(extensions.toDer()), hexOf(tbs.extensions));

    const orrin::X509Extensions basic =
        extensions.select(orrin::cbytes(OID_BASIC_CONSTRAINTS, sizeof OID_BASIC_CONSTRAINTS));
    ASSERT_EQ(basic.size(), 1u);
    EXPECT_TRUE(basic.front().isCritical());

    // The key identifiers as openssl prints them.
    const orrin::X509Extensions ski = extensions.select(orrin::X509ExtensionType::SUBJECT_KEY_ID);
    ASSERT_EQ(ski.size(), 1u);
    EXPECT_FALSE(ski.front().hasFields(orrin::X509Extension::CRITICAL));
    const orrin::X509SubjectKeyIdValue keyId(ski.front().getExtnValue());
    std::string printed = openssl("x509 -inform DER -in cert.der -noout -ext subjectKeyIdentifier");
    std::string digits;
    for (char c : printed.substr(printed.find('\n') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    EXPECT_EQ(compact(hexOf(keyId.getKeyIdentifier())), digits);

    const orrin::X509Extensions aki = extensions.select(orrin::X509ExtensionType::AUTHORITY_KEY_ID);
    ASSERT_EQ(aki.size(), 1u);
    const orrin::X509AuthorityKeyIdValue authority(aki.front().getExtnValue());
    EXPECT_TRUE(authority.hasFields(orrin::X509AuthorityKeyIdValue::KEY_IDENTIFIER |
                                    orrin::X509AuthorityKeyIdValue::AUTHORITY_CERT_ISSUER |
                                    orrin::X509AuthorityKeyIdValue::AUTHORITY_CERT_SERIAL_NUMBER));
    EXPECT_EQ(hexOf(authority.getKeyIdentifier()), hexOf(keyId.getKeyIdentifier()));
    ASSERT_EQ(authority.getAuthorityCertIssuer().size(), 1u);
    EXPECT_EQ(hexOf(authority.getAuthorityCertIssuer().front().getDirectoryName().toDer()), hexOf(tbs.issuer));
    orrin::Asn1Parser serialParser(tbs.serial);
    EXPECT_EQ(str(authority.getAuthorityCertSerialNumber().toString()),
              str(serialParser.readInteger(2).toString()));
    EXPECT_EQ(hexOf(authority.toDer()), hexOf(aki.front().getExtnValue()));

    // Every alternative openssl writes, in its order.
    const orrin::X509Extensions san =
        extensions.select(orrin::cbytes(OID_SUBJECT_ALT_NAME, sizeof OID_SUBJECT_ALT_NAME));
    ASSERT_EQ(san.size(), 1u);
    orrin::X501GeneralNames names;
    names.fromBer(san.front().getExtnValue());
    EXPECT_EQ(hexOf(names.toDer()), hexOf(san.front().getExtnValue()));
    std::vector<std::string> seen;
    for (const orrin::X501GeneralName& name : names.getPayload()) {
        switch (name.getType()) {
        case orrin::X501GeneralName::DNS_NAME:
            seen.push_back("DNS:" + str(name.getDnsName()));
            break;
        case orrin::X501GeneralName::RFC822_NAME:
            seen.push_back("email:" + str(name.getRfc822Name()));
            break;
        case orrin::X501GeneralName::URI:
            seen.push_back("URI:" + str(name.getUrl()));
            break;
        case orrin::X501GeneralName::IP_ADDRESS:
            seen.push_back("IP:" + hexOf(name.getIpAddress()));
            break;
        case orrin::X501GeneralName::REGISTERED_ID:
            seen.push_back("RID:" + str(orrin::Asn1Util::buildOidString(name.getRegisteredId())));
            break;
        case orrin::X501GeneralName::OTHER_NAME:
            seen.push_back("otherName:" + str(orrin::Asn1Util::buildOidString(name.getOtherName().getTypeId())) +
                           ";" + hexOf(name.getOtherName().getValue()));
            break;
        case orrin::X501GeneralName::DIRECTORY_NAME:
            seen.push_back("dirName:" + str(name.getDirectoryName().toString()));
            break;
        default:
            seen.push_back("other");
            break;
        }
    }
    const std::vector<std::string> expected = {
        "DNS:example.com",
        "email:a@example.com",
        "URI:http://example.com/x",
        "IP:7F 00 00 01",
        "IP:00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01",
        "RID:1.2.3.4",
        "otherName:1.2.3.4;" + x501_test::tlv("0C", x501_test::text("hello")),
        "dirName:cn=directory",
    };
    EXPECT_EQ(seen, expected);
}

// Reads hex BER lines of Names and prints the DER pyasn1 makes of each.
const char* const PYASN1_NAME_DER = R"(
import sys
from pyasn1.codec.ber import decoder
from pyasn1.codec.der import encoder
from pyasn1_modules import rfc5280
for line in sys.stdin.read().splitlines():
    name, rest = decoder.decode(bytes.fromhex(line), asn1Spec=rfc5280.Name())
    assert not rest
    print(encoder.encode(name).hex().upper())
)";

TEST(X501DnPyasn1Oracle, DerOrderOfMultiValuedRdns)
{
    if (!python_oracle::has("pyasn1_modules"))
        MISSING_PREREQUISITE() << "python3-pyasn1-modules is not installed";
    using x501_test::ava;
    using x501_test::cn;
    using x501_test::name;
    using x501_test::rdn;
    using x501_test::text;
    const std::string longValue(130, 'z');
    const std::vector<std::string> names = {
        name({rdn({cn("b"), cn("a")})}),
        name({rdn({cn("aa"), cn("b"), ava(x501_test::C, "13", text("JP"))}), rdn({cn("x")})}),
        name({rdn({cn(longValue), cn("a"), ava(x501_test::O, "13", text("a"))})}),
        name({rdn({ava(x501_test::CN, "1E", "00 41"), ava(x501_test::CN, "0C", "41"), ava(x501_test::CN, "13", "41")})}),
    };
    std::vector<std::string> lines;
    for (const std::string& n : names)
        lines.push_back(compact(n));
    const auto run = python_oracle::run(PYASN1_NAME_DER, outside_tool::joinLines(lines));
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> theirs = outside_tool::splitLines(run.output);
    ASSERT_EQ(theirs.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(compact(hexOf(x501_test::decoded<orrin::X501Dn>(names[i]).toDer())), theirs[i]) << names[i];
}

// Reads a hex AuthorityKeyIdentifier and prints its fields as pyasn1 sees
// them: the key identifier, the DER of each issuer name, the serial number.
const char* const PYASN1_AKI = R"(
import sys
from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc5280
aki, rest = decoder.decode(bytes.fromhex(sys.stdin.read().strip()), asn1Spec=rfc5280.AuthorityKeyIdentifier())
assert not rest
print(bytes(aki['keyIdentifier']).hex().upper())
for general in aki['authorityCertIssuer']:
    print(encoder.encode(general['directoryName']['rdnSequence']).hex().upper())
print(int(aki['authorityCertSerialNumber']))
)";

TEST(X509AuthorityKeyIdPyasn1Oracle, OurEncodingDecodesInPyasn1)
{
    if (!python_oracle::has("pyasn1_modules"))
        MISSING_PREREQUISITE() << "python3-pyasn1-modules is not installed";
    using x501_test::cn;
    const std::string issuerName = x501_test::name({x501_test::rdn({cn("issuer"), cn("also")})});
    orrin::X509AuthorityKeyIdValue value;
    value.setKeyIdentifier(bytesOf("01 02 03 04"));
    orrin::X501GeneralNames issuer;
    issuer.addDirectoryName(x501_test::decoded<orrin::X501Dn>(issuerName));
    issuer.addDirectoryName(orrin::X501Dn());
    value.setAuthorityCertIssuer(issuer);
    value.setAuthorityCertSerialNumber(orrin::BigInt(4660));
    const auto run = python_oracle::run(PYASN1_AKI, compact(hexOf(value.toDer())));
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> expected = {
        "01020304",
        compact(hexOf(x501_test::decoded<orrin::X501Dn>(issuerName).toDer())),
        "3000",
        "4660",
    };
    EXPECT_EQ(outside_tool::splitLines(run.output), expected);
}

} // namespace
