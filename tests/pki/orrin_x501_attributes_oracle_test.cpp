// The DER order of attribute sets against outside encoders: pyasn1's DER
// encoder for the same SET OF Attribute with multi-valued attributes, and
// the attribute set that openssl req writes into a certificate request.
// DirectoryStrings that openssl's ASN.1 generator makes read as the string
// types and octets it wrote and re-encode unchanged.

#include "prerequisite.h"
#include "orrin_asn1_parser.h"
#include "orrin_x501_attributes.h"
#include "orrin_x501_directory_string.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "outside_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using asn1_test::hexText;
using asn1_test::readFile;
using asn1_test::view;
using orrin::X501Attribute;
using orrin::X501Attributes;

// Reads lines "type value value ..." of hex octets (the type OID's content
// octets, then whole value encodings, in the order given) and prints the DER
// of that SET OF Attribute in hex.
const char* const PYASN1_SET_OF_ATTRIBUTES = R"(
import sys
from pyasn1.type import univ, namedtype
from pyasn1.codec.der import decoder, encoder

class Values(univ.SetOf):
    componentType = univ.Any()

class Attribute(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('type', univ.ObjectIdentifier()),
        namedtype.NamedType('values', Values()))

class Attributes(univ.SetOf):
    componentType = Attribute()

attributes = Attributes()
for line in sys.stdin.read().splitlines():
    fields = line.split()
    oid = bytes.fromhex(fields[0])
    attribute = Attribute()
    attribute['type'] = decoder.decode(bytes([6, len(oid)]) + oid, asn1Spec=univ.ObjectIdentifier())[0]
    for value in fields[1:]:
        attribute['values'].append(univ.Any(hexValue=value))
    attributes.append(attribute)
sys.stdout.write(encoder.encode(attributes).hex().upper())
)";

std::string compact(const std::string& spaced)
{
    std::string out;
    for (char c : spaced)
        if (c != ' ')
            out += c;
    return out;
}

// An OCTET STRING of n zero octets, spelled in hex.
std::string zeros(const std::string& header, int n)
{
    std::string hex = header;
    for (int i = 0; i < n; ++i)
        hex += " 00";
    return hex;
}

TEST(X501AttributesOracle, SetOfOrderMatchesPyasn1)
{
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "python3 is not installed";
    if (outside_tool::runCommand(std::string(outside_tool::PYTHON) + " -c 'import pyasn1'", "").status != 0)
        MISSING_PREREQUISITE() << "pyasn1 is not installed";

    // Attributes and values in orders DER does not keep: several string
    // types, short and long length forms, constructed values, a type whose
    // OID extends another's.
    const std::vector<std::vector<std::string>> table = {
        {"55 04 03", "0C 02 41 41", "0C 01 42", "04 01 00", "13 01 41", "0C 01 41"},
        {"2A 86 48 86 F7 0D 01 09 07", zeros("04 81 80", 128), zeros("04 7F", 127), "05 00"},
        {"2A 03", "30 06 02 01 05 02 01 06", "30 03 02 01 05", "31 00"},
        {"55 04 03 01", "0C 01 41"},
        {"55 04 03", "0C 01 43"},
    };
    std::vector<std::string> lines;
    X501Attributes attributes;
    for (const auto& row : table) {
        X501Attribute attribute;
        attribute.setType(bytesOf(row[0]));
        std::string line = compact(row[0]);
        for (size_t i = 1; i < row.size(); ++i) {
            attribute.add(bytesOf(row[i]));
            line += " " + compact(row[i]);
        }
        attributes.add(attribute);
        lines.push_back(line);
    }
    const outside_tool::TempFile script(PYASN1_SET_OF_ATTRIBUTES);
    const auto run = outside_tool::runCommand(std::string(outside_tool::PYTHON) + " " + script.path,
                                              outside_tool::joinLines(lines));
    ASSERT_EQ(run.status, 0) << run.error;
    ASSERT_FALSE(run.output.empty());
    EXPECT_EQ(compact(hexOf(attributes.toDer())), run.output);

    // Our DER decodes to the same attributes, each now in DER order.
    X501Attributes decoded;
    decoded.fromBer(attributes.toDer());
    EXPECT_EQ(decoded.size(), table.size());
    EXPECT_EQ(hexOf(decoded.toBer()), hexOf(attributes.toDer()));
}

class X501AttributesOpensslOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
    }

    void openssl(const std::string& arguments)
    {
        const auto run = outside_tool::runCommand("cd " + dir.path + " && openssl " + arguments, "");
        ASSERT_EQ(run.status, 0) << arguments << "\n" << run.error;
    }

    test_support::TempDir dir;
};

TEST_F(X501AttributesOpensslOracle, RequestAttributesComeOutInOpensslsOrder)
{
    // Listed in an order that is not the DER order; openssl sorts them.
    std::ofstream(dir.file("req.cnf")) << "[req]\n"
                                          "prompt = no\n"
                                          "distinguished_name = dn\n"
                                          "attributes = attrs\n"
                                          "req_extensions = ext\n"
                                          "[dn]\n"
                                          "CN = attributes\n"
                                          "[attrs]\n"
                                          "unstructuredName = An unstructured name longer than the others\n"
                                          "challengePassword = pw\n"
                                          "[ext]\n"
                                          "basicConstraints = CA:FALSE\n";
    openssl("req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem -config req.cnf "
            "-outform DER -out req.der");
    const std::string request = readFile(dir.file("req.der"));
    ASSERT_FALSE(request.empty());

    // CertificationRequest { CertificationRequestInfo { version, subject,
    // subjectPKInfo, [0] IMPLICIT SET OF Attribute }, ... }
    orrin::Asn1Parser parser(view(request));
    parser.enter(0x20000010);
    parser.enter(0x20000010);
    for (int i = 0; i < 3; ++i)
        parser.readTlv();
    const orrin::Bytes tagged = parser.readTlv();
    orrin::Bytes asSet = tagged;
    ASSERT_EQ(asSet.data()[0], 0xA0);
    asSet.wdata()[0] = 0x31;

    X501Attributes attributes;
    attributes.fromBer(asSet);
    ASSERT_EQ(attributes.size(), 3u);
    const orrin::Bytes extensionRequest = bytesOf("2A 86 48 86 F7 0D 01 09 0E");
    const orrin::Bytes challengePassword = bytesOf("2A 86 48 86 F7 0D 01 09 07");
    const orrin::Bytes unstructuredName = bytesOf("2A 86 48 86 F7 0D 01 09 02");
    EXPECT_TRUE(attributes.contains(extensionRequest));
    EXPECT_EQ(hexOf(attributes.select(challengePassword).front().getSingleValue()), "0C 02 70 77");
    EXPECT_EQ(attributes.select(unstructuredName).size(), 1u);

    // The same attributes added in reverse come out in openssl's order.
    X501Attributes reversed;
    for (auto it = attributes.getPayload().rbegin(); it != attributes.getPayload().rend(); ++it)
        reversed.add(*it);
    EXPECT_NE(hexOf(reversed.toBer()), hexOf(asSet));
    EXPECT_EQ(hexOf(reversed.toDer()), hexOf(asSet));
}

TEST_F(X501AttributesOpensslOracle, DirectoryStringsOfOpensslsGenerator)
{
    const struct {
        const char* item;
        uint32_t tag;
    } cases[] = {
        {"FORMAT:UTF8,UTF8String:caf\xC3\xA9", orrin::X501DirectoryString::UTF8_STRING},
        {"PRINTABLESTRING:Example Org", orrin::X501DirectoryString::PRINTABLE_STRING},
        {"T61STRING:teletex", orrin::X501DirectoryString::TELETEX_STRING},
        {"FORMAT:UTF8,UNIVERSALSTRING:\xF0\x9F\x98\x80 x", orrin::X501DirectoryString::UNIVERSAL_STRING},
        {"FORMAT:UTF8,BMPSTRING:caf\xC3\xA9 \xE3\x81\x82", orrin::X501DirectoryString::BMP_STRING},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.file("gen.cnf")) << "asn1=" << c.item << "\n";
        openssl("asn1parse -genconf gen.cnf -out gen.der -noout");
        const std::string der = readFile(dir.file("gen.der"));
        ASSERT_FALSE(der.empty()) << c.item;
        orrin::X501DirectoryString s;
        s.fromBer(view(der));
        EXPECT_EQ(s.getTag(), c.tag) << c.item;
        EXPECT_EQ(hexOf(s.toDer()), hexText(der)) << c.item;
    }
}

} // namespace
