// The PKCS#9 extensionRequest attribute as a typed view: its extensions
// come from the attribute's single value and go back into one. Judged by
// the attribute that openssl writes into a certificate request and by
// pyasn1's PKCS#9 module.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs9_extension_request.h"
#include "orrin_pkcs9_type.h"
#include "orrin_x501_attribute.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "openssl_oracle.h"
#include "python_oracle.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::describe;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::Pkcs9ExtensionRequest;
using orrin::X501Attribute;
using x501_test::tlv;

// The content octets of the extensionRequest type, without tag or length; the first test checks
// them against Pkcs9Type::EXTENSION_REQUEST, and tlv("06", ...) turns them into a full OID below.
const char* const EXTENSION_REQUEST = "2A 86 48 86 F7 0D 01 09 0E";
// One Extension SEQUENCE: OID, the DER BOOLEAN TRUE (01 01 FF) marking it critical, and an OCTET
// STRING that wraps the extension value; alone it is an Extension, not the SEQUENCE OF that a
// request value needs.
const std::string BASIC_CONSTRAINTS = tlv("30", "06 03 55 1D 13 01 01 FF " + tlv("04", "30 03 01 01 FF"));
const std::string ALT_NAME = tlv("30", "06 03 55 1D 11 " + tlv("04", tlv("30", tlv("82", x501_test::text("a.test")))));

// Builds an attribute with the given type octets and one value per string, added in order; an
// empty list leaves it with no values, which the NOT_FOUND case relies on.
X501Attribute attribute(const char* type, std::initializer_list<std::string> values)
{
    X501Attribute a;
    a.setType(bytesOf(type));
    for (const std::string& value : values)
        a.add(bytesOf(value));
    return a;
}

TEST(Pkcs9ExtensionRequest, TypeAndName)
{
    EXPECT_EQ(hexOf(orrin::Bytes(orrin::Pkcs9Type::EXTENSION_REQUEST)), EXTENSION_REQUEST);
    const Pkcs9ExtensionRequest request;
    EXPECT_STREQ(request.getName(), "PKCS#9 extension request");
    EXPECT_EQ(hexOf(orrin::Bytes(request.getType())), EXTENSION_REQUEST);
}

TEST(Pkcs9ExtensionRequest, ExtensionsComeFromTheSingleValueAndGoBack)
{
    struct Case {
        std::string value;
        size_t count;
    };
    // The empty SEQUENCE "30 00" is a valid value with zero extensions; the other two wrap one and
    // two Extensions in a SEQUENCE.
    const Case cases[] = {
        {"30 00", 0},
        {tlv("30", BASIC_CONSTRAINTS), 1},
        {tlv("30", BASIC_CONSTRAINTS + " " + ALT_NAME), 2},
    };
    for (const Case& c : cases) {
        const Pkcs9ExtensionRequest request(attribute(EXTENSION_REQUEST, {c.value}));
        EXPECT_EQ(request.getExtensions().size(), c.count);
        // The value must come back octet for octet, and the whole attribute must be SEQUENCE {
        // OID, SET { value } } with exactly one value in the SET.
        const X501Attribute back = request.toAttribute();
        EXPECT_EQ(hexOf(back.getType()), EXTENSION_REQUEST);
        EXPECT_EQ(hexOf(back.getSingleValue()), x501_test::spaced(c.value));
        EXPECT_EQ(hexOf(back.toDer()), x501_test::spaced(tlv("30", tlv("06", EXTENSION_REQUEST) + tlv("31", c.value))));
    }
}

TEST(Pkcs9ExtensionRequest, RefusesOtherAttributesAndValues)
{
    const struct {
        X501Attribute input;
        uint32_t code;
        const char* message;
    } cases[] = {
        {attribute("55 04 03", {"30 00"}), orrin::ErrorCode::INVALID_ARGUMENT,
         "This X.501 attribute type is not 'PKCS#9 extension request'."},
        {attribute(EXTENSION_REQUEST, {}), orrin::ErrorCode::NOT_FOUND, "No attribute value found."},
        // Two values fail before either is decoded, even an undecodable one.
        {attribute(EXTENSION_REQUEST, {"30 00", "05 00"}), orrin::ErrorCode::INVALID_ARGUMENT,
         "Attribute value is not single value."},
        {attribute(EXTENSION_REQUEST, {"30 03 02 01 01"}), orrin::ErrorCode::MALFORMED_DATA,
         "Invalid PKCS#9 extensionRequest value."},
        {attribute(EXTENSION_REQUEST, {BASIC_CONSTRAINTS}), orrin::ErrorCode::MALFORMED_DATA,
         "Invalid PKCS#9 extensionRequest value."},
        {attribute(EXTENSION_REQUEST, {"31 00"}), orrin::ErrorCode::MALFORMED_DATA,
         "Invalid PKCS#9 extensionRequest value."},
        {attribute(EXTENSION_REQUEST, {"30 00 05 00"}), orrin::ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const auto& c : cases) {
        // Each case starts from a request already holding one extension, so the size check below
        // can show that a failed parse changed nothing.
        Pkcs9ExtensionRequest request(attribute(EXTENSION_REQUEST, {tlv("30", ALT_NAME)}));
        const auto failure = failureOf([&] { request.parseAttribute(c.input); });
        EXPECT_EQ(failure.code, c.code) << c.message << ": " << describe(failure);
        EXPECT_EQ(failure.message, c.message);
        // A refused attribute leaves the request as it was.
        EXPECT_EQ(request.getExtensions().size(), 1u) << c.message;
        // The constructor must raise the same code as parseAttribute on the same input.
        const auto constructed = failureOf([&] { Pkcs9ExtensionRequest made(c.input); });
        EXPECT_EQ(constructed.code, c.code) << c.message;
    }
}

class Pkcs9ExtensionRequestOracle : public asn1_test::OpensslOracle {
protected:
    // The first attribute of a certificate request's info.
    static X501Attribute firstAttribute(const std::string& request)
    {
        // Enters the outer request SEQUENCE and then its info SEQUENCE, skips three fields whole,
        // and enters the [0] attributes so the parser stands on the first attribute.
        orrin::Asn1Parser parser(asn1_test::view(request));
        parser.enter(0x20000010);
        parser.enter(0x20000010);
        parser.readTlv(); // version
        parser.readTlv(); // subject
        parser.readTlv(); // subjectPKInfo
        parser.enter(0xA0000000);
        return X501Attribute(parser);
    }
};

// Reads the DER attribute in hex on stdin with the PKCS#9 module and prints
// whether it is an extensionRequest, then each extension's OID and
// criticality.
const char* const PYASN1_EXTENSION_REQUEST = R"(
import sys
from pyasn1.codec.der import decoder
from pyasn1_modules import rfc2985, rfc5280
der = bytes.fromhex(sys.stdin.read().strip())
attribute, rest = decoder.decode(der, asn1Spec=rfc5280.Attribute())
assert not rest
print(attribute['type'] == rfc2985.pkcs_9_at_extensionRequest, len(attribute['values']))
request, rest = decoder.decode(attribute['values'][0], asn1Spec=rfc2985.ExtensionRequest())
assert not rest
for extension in request:
    print(extension['extnID'], bool(extension['critical']))
)";

// openssl's extension request reads with the extensions that openssl
// lists, and our attribute is the one openssl wrote, octet for octet; pyasn1
// reads the same attribute as ours.
TEST_F(Pkcs9ExtensionRequestOracle, ReadsOpensslsRequestAndWritesTheSameAttribute)
{
    // Without the pyasn1 modules the test stops here as a missing prerequisite rather than
    // failing.
    if (!python_oracle::has("pyasn1_modules.rfc2985"))
        MISSING_PREREQUISITE() << "python3-pyasn1-modules is not installed";
    // A P-256 request with three extensions, only basicConstraints marked critical; openssl puts
    // them into a single extensionRequest attribute.
    openssl("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem -subj /CN=request "
            "-addext basicConstraints=critical,CA:TRUE -addext subjectAltName=DNS:a.test,DNS:b.test "
            "-addext keyUsage=digitalSignature -outform DER -out req.der 2>/dev/null");
    const X501Attribute attribute = firstAttribute(asn1_test::readFile(dir.file("req.der")));
    const Pkcs9ExtensionRequest request(attribute);
    ASSERT_EQ(request.getExtensions().size(), 3u);
    // The first extension's id matches the OID octets inside BASIC_CONSTRAINTS, so openssl's order
    // is kept.
    EXPECT_EQ(hexOf(request.getExtensions().front().getExtnId()), "55 1D 13");
    EXPECT_EQ(hexOf(request.toAttribute().toDer()), hexOf(attribute.toDer()));

    const std::string text = openssl("openssl req -inform DER -in req.der -noout -text");
    EXPECT_NE(text.find("Requested Extensions:"), std::string::npos) << text;
    EXPECT_NE(text.find("DNS:a.test, DNS:b.test"), std::string::npos) << text;

    // pyasn1 must see the type as extensionRequest with one value, then the three extension OIDs
    // in order, with only the first one critical, as -addext asked.
    const auto run =
        python_oracle::run(PYASN1_EXTENSION_REQUEST, python_oracle::compact(hexOf(request.toAttribute().toDer())));
    EXPECT_EQ(run.output, "True 1\n2.5.29.19 True\n2.5.29.17 False\n2.5.29.15 False\n") << run.error;
}

} // namespace
