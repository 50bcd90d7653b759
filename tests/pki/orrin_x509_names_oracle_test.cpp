// Names, general names, validity and extensions of certificates that the
// openssl command line made: every structure reads, re-encodes to openssl's
// bytes and shows the values openssl shows; names of every string form and
// with multi-valued RDNs make whole certificates that write back unchanged.
// The text of names holding the characters that need escaping equals python
// cryptography's RFC 4514 string. Our own encodings of names and key
// identifiers are judged by pyasn1's DER encoder and decoder, and strings
// that pyasn1 writes in segments read as the text pyasn1 reads.

#include "orrin_asn1_parser.h"
#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_validity_period.h"
#include "orrin_x501_directory_string.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_general_names.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_cert.h"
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

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using asn1_test::hexText;
using asn1_test::readFile;
using asn1_test::view;
using python_oracle::compact;
using orrin::TAG_SEQUENCE;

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

// The text with the members of each RDN sorted, as our text form writes
// them; openssl writes them from the last to the first in DER order. The
// members are split at commas and plus signs that no backslash escapes.
std::string membersSorted(const std::string& text)
{
    std::string out;
    std::vector<std::string> members(1);
    const auto closeRdn = [&] {
        std::sort(members.begin(), members.end());
        for (size_t i = 0; i < members.size(); ++i)
            out += (i == 0 ? "" : "+") + members[i];
        members.assign(1, std::string());
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            closeRdn();
            out += ',';
        } else if (text[i] == '+') {
            members.emplace_back();
        } else {
            members.back() += text[i];
            if (text[i] == '\\' && i + 1 < text.size())
                members.back() += text[++i];
        }
    }
    closeRdn();
    return out;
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

    // A self-signed certificate of the configuration, in DER; options are
    // added to openssl req's.
    std::string certificate(const std::string& config, const std::string& options = "")
    {
        std::ofstream(dir.file("cert.cnf")) << config;
        openssl("req -x509 -utf8 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem -days 30 "
                "-config cert.cnf -outform DER -out cert.der " +
                options);
        return readFile(dir.file("cert.der"));
    }

    // The subject as openssl shows it in RFC 2253 form.
    std::string opensslSubject()
    {
        const std::string shown = openssl("x509 -inform DER -in cert.der -noout -subject -nameopt RFC2253");
        EXPECT_EQ(shown.rfind("subject=", 0), 0u) << shown;
        return shown.substr(8, shown.find('\n') - 8);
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
    EXPECT_EQ(str(subject.toString()), lowerTypeNames(opensslSubject()));
}

TEST_F(X509NamesOpensslOracle, ExtensionsAndGeneralNames)
{
    const std::string der = certificate(CONFIG);
    ASSERT_FALSE(der.empty());
    const TbsElements tbs = split(der);
    EXPECT_EQ(hexOf(orrin::X509Cert(asn1_test::fromString(der)).getSignedCertFields().toDer()), hexText(der));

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

// A request configuration without extensions: the string mask, then the
// lines of the name.
std::string nameOnly(const std::string& mask, const std::string& dn)
{
    return "[req]\nprompt = no\ndistinguished_name = dn\nstring_mask = " + mask + "\n[dn]\n" + dn;
}

TEST_F(X509NamesOpensslOracle, NamesOfEveryFormMakeCertificatesThatWriteBackUnchanged)
{
    const struct {
        const char* what;
        const char* mask;
        const char* dn; // the name section ("+" before a type joins the RDN before)
        const char* options; // further options of openssl req
        const char* stringType; // as asn1parse shows the values other than the country
        const char* subject; // our text of the subject
    } cases[] = {
        {"multi-valued RDNs of -subj", "utf8only", "CN = unused\n",
         "-multivalue-rdn -subj '/C=JP/O=x\\+y+CN=b+OU=a/CN=z'", "UTF8STRING", "cn=z,cn=b+o=x\\+y+ou=a,c=JP"},
        {"multi-valued RDNs of the configuration", "utf8only",
         "C = JP\nO = Ex\n+OU = a,b\n1.+CN = b\nCN = z\n2.+CN = y\n", "", "UTF8STRING",
         "cn=y+cn=z,cn=b+o=Ex+ou=a\\,b,c=JP"},
        {"UTF8String", "utf8only", "C = JP\nO = caf\xC3\xA9\nCN = \xE3\x81\x82 <x>\n", "", "UTF8STRING",
         "cn=\\E3\\81\\82 \\<x\\>,o=caf\\C3\\A9,c=JP"},
        // Only BMPString in the mask; the country stays a PrintableString.
        {"BMPString", "MASK:0x800", "C = JP\nO = caf\xC3\xA9\n+OU = a;b\nCN = \xE3\x81\x82 <x>\n", "", "BMPSTRING",
         "cn=\\E3\\81\\82 \\<x\\>,o=caf\\C3\\A9+ou=a\\;b,c=JP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = certificate(nameOnly(c.mask, c.dn), c.options);
        ASSERT_FALSE(der.empty());
        const std::string listing = openssl("asn1parse -inform DER -in cert.der");
        EXPECT_NE(listing.find(std::string("prim: ") + c.stringType), std::string::npos) << listing;

        const orrin::X509Cert cert(asn1_test::fromString(der));
        EXPECT_EQ(hexOf(cert.getSignedCertFields().toDer()), hexText(der));
        const orrin::X501Dn& subject = cert.getCertFields().getSubject();
        EXPECT_TRUE(subject.equalsExactly(cert.getCertFields().getIssuer()));
        EXPECT_EQ(str(subject.toString()), c.subject);
        EXPECT_EQ(str(subject.toString()), membersSorted(lowerTypeNames(opensslSubject())));
    }
}

// For each input line of RDNs separated by ";", each "dotted-OID hex-value"
// of one ASCII attribute, first RDN first: the DER of the Name that
// cryptography builds and its RFC 4514 string, the attribute types under
// the names our text form gives them.
const char* const CRYPTOGRAPHY_RFC4514 = R"(
import sys
from cryptography import x509
from cryptography.x509.oid import NameOID, ObjectIdentifier
OUR_NAMES = {NameOID.COMMON_NAME: 'cn', NameOID.ORGANIZATION_NAME: 'o', NameOID.ORGANIZATIONAL_UNIT_NAME: 'ou',
             NameOID.COUNTRY_NAME: 'c', NameOID.LOCALITY_NAME: 'l', NameOID.STATE_OR_PROVINCE_NAME: 'st',
             NameOID.STREET_ADDRESS: 'street', NameOID.DOMAIN_COMPONENT: 'dc', NameOID.USER_ID: 'uid',
             NameOID.EMAIL_ADDRESS: 'e', NameOID.TITLE: 'title'}
for line in sys.stdin.read().splitlines():
    rdns = []
    for attribute in line.split(';'):
        oid, value = attribute.split(' ')
        rdns.append(x509.RelativeDistinguishedName(
            [x509.NameAttribute(ObjectIdentifier(oid), bytes.fromhex(value).decode('ascii'))]))
    name = x509.Name(rdns)
    print(name.public_bytes().hex().upper())
    print(name.rfc4514_string(OUR_NAMES))
)";

TEST(X501DnCryptographyOracle, TextEqualsRfc4514StringOfSingleValuedNames)
{
    if (!python_oracle::has("cryptography"))
        MISSING_PREREQUISITE() << "python3-cryptography is not installed";
    using Rdns = std::vector<std::pair<const char*, std::string>>;
    const char* const cn = "2.5.4.3";
    // rfc4514_string escapes neither "=" (we do) nor non-ASCII nor control
    // characters other than NUL, and writes a value of one space as two
    // backslashes and a space: those cases have hand-written expectations
    // of their own (X501DnNotation.ValueEscaping).
    const std::vector<Rdns> names = {
        {{cn, "a,b"}},
        {{cn, "a+b"}},
        {{cn, "say \"hi\""}},
        {{cn, "back\\slash"}},
        {{cn, "<tag>"}},
        {{cn, "semi;colon"}},
        {{cn, ",+\"\\<>;"}},
        {{cn, "#lead"}},
        {{cn, "mid#dle mid"}},
        {{cn, " lead"}},
        {{cn, "trail "}},
        {{cn, " both "}},
        {{cn, "  "}},
        {{cn, "#"}},
        {{cn, "# "}},
        {{cn, "\\ "}},
        {{cn, std::string("nul\0inside", 10)}},
        {{"2.5.4.6", "JP"},
         {"2.5.4.8", "Tokyo, East"},
         {"2.5.4.7", " Shibuya"},
         {"2.5.4.10", "Example, Inc."},
         {"2.5.4.11", "R&D <lab>"},
         {cn, "host+1 "}},
        {{"0.9.2342.19200300.100.1.25", "com"},
         {"0.9.2342.19200300.100.1.25", "example"},
         {"0.9.2342.19200300.100.1.1", "a;b"},
         {"1.2.840.113549.1.9.1", "a+b@example.com"},
         {"2.5.4.12", "#1"},
         {"2.5.4.9", "1 Main St, Apt 2"}},
    };
    std::vector<std::string> lines;
    for (const Rdns& rdns : names) {
        std::string line;
        for (const auto& attribute : rdns) {
            if (!line.empty())
                line += ';';
            line += std::string(attribute.first) + " " + compact(x501_test::text(attribute.second));
        }
        lines.push_back(line);
    }
    const auto run = python_oracle::run(CRYPTOGRAPHY_RFC4514, outside_tool::joinLines(lines));
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> theirs = outside_tool::splitLines(run.output);
    ASSERT_EQ(theirs.size(), 2 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const orrin::X501Dn name = x501_test::decoded<orrin::X501Dn>(theirs[2 * i]);
        EXPECT_EQ(compact(hexOf(name.toDer())), theirs[2 * i]);
        EXPECT_EQ(str(name.toString()), theirs[2 * i + 1]);
    }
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

// Reads lines "type chunk-size length-form text" and prints the hex of
// the text written as that string type in pyasn1's segmented BER.
const char* const PYASN1_SEGMENTED_STRINGS = R"(
import sys
from pyasn1.type import char
from pyasn1.codec.ber import encoder
for line in sys.stdin.read().splitlines():
    kind, chunk, form, text = line.split(' ', 3)
    ber = encoder.encode(getattr(char, kind)(text), maxChunkSize=int(chunk), defMode=(form == 'definite'))
    print(ber.hex().upper())
)";

// pyasn1 writes the segments of a constructed string as OCTET STRINGs:
// names and directory strings holding them show the text that was written.
TEST(X501DnPyasn1Oracle, SegmentedStringsReadAsTheirText)
{
    if (!python_oracle::has("pyasn1"))
        MISSING_PREREQUISITE() << "python3-pyasn1 is not installed";
    const struct {
        const char* kind;
        const char* chunking;
        const char* text;
    } cases[] = {
        {"PrintableString", "6 definite", "Hello World"}, {"PrintableString", "1 indefinite", "Hello World"},
        {"UTF8String", "4 definite", "segmented value"},  {"UTF8String", "3 indefinite", "segmented value"},
        {"TeletexString", "5 definite", "T61 text"},      {"IA5String", "2 definite", "a.example"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases)
        lines.push_back(std::string(c.kind) + " " + c.chunking + " " + c.text);
    const auto run = python_oracle::run(PYASN1_SEGMENTED_STRINGS, outside_tool::joinLines(lines));
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> theirs = outside_tool::splitLines(run.output);
    ASSERT_EQ(theirs.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const orrin::Bytes ber = bytesOf(theirs[i]);
        const std::string text = cases[i].text;
        ASSERT_TRUE(orrin::Asn1Util::isConstructed(ber)) << "pyasn1 wrote a primitive string";
        const std::string dn =
            x501_test::name({x501_test::rdn({x501_test::tlv("30", "06 03 55 04 03 " + hexOf(ber))})});
        EXPECT_EQ(str(x501_test::decoded<orrin::X501Dn>(dn).toString()), "cn=" + text);
        // IA5String is no directory string.
        if (std::string(cases[i].kind) != "IA5String") {
            orrin::X501DirectoryString directory;
            directory.fromBer(ber);
            EXPECT_EQ(str(directory.getValue()), text);
        }
    }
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
