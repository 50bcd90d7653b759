// Certificate extensions and the key identifier values: the critical
// element kept as read, selection by type, the implicit and explicit tags
// of the authority key identifiers and the messages of malformed input.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_extension.h"
#include "orrin_x509_extension_type.h"
#include "orrin_x509_extensions.h"
#include "orrin_x509_old_authority_key_id_value.h"
#include "orrin_x509_subject_key_id_value.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::X509AuthorityKeyIdValue;
using orrin::X509Extension;
using orrin::X509Extensions;
using orrin::X509OldAuthorityKeyIdValue;
using orrin::X509SubjectKeyIdValue;
using test_support::expectRaise;
using x501_test::cn;
using x501_test::decoded;
using x501_test::name;
using x501_test::rdn;
using x501_test::spaced;
using x501_test::tlv;

const char* const SKI = "55 1D 0E";
const char* const BASIC_CONSTRAINTS = "55 1D 13";

// Builds one Extension SEQUENCE from hex pieces: the OID under tag 06, then the critical BOOLEAN
// passed in as raw TLV hex (an empty string leaves it out), then the value wrapped in an OCTET
// STRING. This lets each test choose critical bytes that DER would never write.
std::string extension(const std::string& oid, const std::string& critical, const std::string& valueHex)
{
    return tlv("30", tlv("06", oid) + " " + critical + " " + tlv("04", valueHex));
}

// Parses exactly one extension from the hex, then calls terminate on the parser. The constructor's
// checks and the parser's end-of-input handling both run before the value is returned.
X509Extension extensionOf(const std::string& hex)
{
    const orrin::Bytes der = bytesOf(hex);
    orrin::Asn1Parser parser(der);
    X509Extension e(parser);
    parser.terminate();
    return e;
}

// Each row gives the input, whether the CRITICAL field was present, what isCritical reports, and
// the expected re-encoding. An absent field and an explicit FALSE both report false but differ in
// hasFields. The explicit 01 01 00 is written back rather than dropped as a DEFAULT; only a TRUE
// other than FF is rewritten.
TEST(X509Extension, CriticalIsWrittenExactlyWhenRead)
{
    const struct {
        std::string input;
        bool present;
        bool critical;
        std::string der;
    } cases[] = {
        {extension(SKI, "", "04 01 AA"), false, false, extension(SKI, "", "04 01 AA")},
        {extension(SKI, "01 01 00", "04 01 AA"), true, false, extension(SKI, "01 01 00", "04 01 AA")},
        {extension(SKI, "01 01 FF", "04 01 AA"), true, true, extension(SKI, "01 01 FF", "04 01 AA")},
        // BER's other TRUE octets come out as DER's FF.
        {extension(SKI, "01 01 01", "04 01 AA"), true, true, extension(SKI, "01 01 FF", "04 01 AA")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const X509Extension e = extensionOf(c.input);
        EXPECT_EQ(e.hasFields(X509Extension::CRITICAL), c.present);
        EXPECT_EQ(e.isCritical(), c.critical);
        // The OID and value come back as their content octets, so the row's critical byte never
        // leaks into them.
        EXPECT_EQ(hexOf(e.getExtnId()), SKI);
        EXPECT_EQ(hexOf(e.getExtnValue()), "04 01 AA");
        EXPECT_EQ(hexOf(e.toDer()), c.der);
    }
}

// The critical FALSE survives a value change. The extnValue OCTET STRING grows from 04 04 04 02 01
// 02 to 04 05 04 03 0A 0B 0C, and its outer lengths are recomputed.
TEST(X509Extension, SettingTheValueChangesOnlyTheValue)
{
    X509Extension e = extensionOf(extension(SKI, "01 01 00", "04 02 01 02"));
    X509SubjectKeyIdValue value(e.getExtnValue());
    EXPECT_EQ(hexOf(value.getKeyIdentifier()), "01 02");
    value.setKeyIdentifier(bytesOf("0A 0B 0C"));
    e.setExtnValue(value.toDer());
    EXPECT_EQ(hexOf(e.toDer()), extension(SKI, "01 01 00", "04 03 0A 0B 0C"));
}

TEST(X509Extensions, SelectByExactType)
{
    const std::string first = extension(SKI, "", "04 01 01");
    const std::string second = extension(BASIC_CONSTRAINTS, "01 01 FF", "30 00");
    const std::string third = extension(SKI, "", "04 01 03");
    // This OID starts with the same three bytes as SKI plus one more, so a prefix match would
    // wrongly select it. Its value is a NULL, which a key identifier decoder would refuse.
    const std::string longer = extension("55 1D 0E 01", "", "05 00");
    const std::string der = tlv("30", first + " " + second + " " + third + " " + longer);
    const X509Extensions all = decoded<X509Extensions>(der);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(hexOf(all.toDer()), spaced(der));

    // select returns a new collection holding the matching extensions in input order. The source
    // keeps all four entries, as the size check after this confirms.
    const X509Extensions keyIds = all.select(orrin::X509ExtensionType::SUBJECT_KEY_ID);
    ASSERT_EQ(keyIds.size(), 2u);
    EXPECT_EQ(hexOf(keyIds.front().toDer()), spaced(first));
    EXPECT_EQ(hexOf(keyIds.back().toDer()), spaced(third));
    EXPECT_TRUE(all.select(orrin::X509ExtensionType::AUTHORITY_KEY_ID).empty());
    EXPECT_EQ(all.size(), 4u);

    // An empty collection encodes as an empty SEQUENCE, and that SEQUENCE decodes back to an empty
    // collection.
    EXPECT_EQ(hexOf(X509Extensions().toDer()), "30 00");
    EXPECT_TRUE(decoded<X509Extensions>("30 00").empty());
}

TEST(X509AuthorityKeyIdValue, PresentFieldsOnlyInTheirTags)
{
    // With no fields present, the getters still return defaults: an empty key identifier and a
    // serial number of 0.
    const X509AuthorityKeyIdValue empty(bytesOf("30 00"));
    EXPECT_FALSE(empty.hasFields(X509AuthorityKeyIdValue::KEY_IDENTIFIER));
    EXPECT_FALSE(empty.hasFields(X509AuthorityKeyIdValue::AUTHORITY_CERT_ISSUER));
    EXPECT_FALSE(empty.hasFields(X509AuthorityKeyIdValue::AUTHORITY_CERT_SERIAL_NUMBER));
    EXPECT_TRUE(empty.getKeyIdentifier().isEmpty());
    EXPECT_EQ(std::string(empty.getAuthorityCertSerialNumber().toString().c_str()), "0");
    EXPECT_EQ(hexOf(empty.toDer()), "30 00");

    const std::string issuerName = name({rdn({cn("ca")})});
    // [1] IMPLICIT GeneralNames holding one [4] EXPLICIT Name.
    const std::string full = tlv("30", "80 02 01 02 " + tlv("A1", tlv("A4", issuerName)) + " 82 02 01 00");
    const X509AuthorityKeyIdValue read(bytesOf(full));
    EXPECT_TRUE(read.hasFields(X509AuthorityKeyIdValue::KEY_IDENTIFIER | X509AuthorityKeyIdValue::AUTHORITY_CERT_ISSUER |
                               X509AuthorityKeyIdValue::AUTHORITY_CERT_SERIAL_NUMBER));
    EXPECT_EQ(hexOf(read.getKeyIdentifier()), "01 02");
    ASSERT_EQ(read.getAuthorityCertIssuer().size(), 1u);
    EXPECT_EQ(hexOf(read.getAuthorityCertIssuer().front().getDirectoryName().toDer()), issuerName);
    EXPECT_EQ(std::string(read.getAuthorityCertSerialNumber().toString().c_str()), "256");
    EXPECT_EQ(hexOf(read.toDer()), full);

    // Setting the same three values yields bytes identical to the parsed input, so the writer uses
    // the same tags and the same [0], [1], [2] order.
    X509AuthorityKeyIdValue built;
    built.setKeyIdentifier(bytesOf("01 02"));
    orrin::X501GeneralNames issuer;
    issuer.addDirectoryName(decoded<orrin::X501Dn>(issuerName));
    built.setAuthorityCertIssuer(issuer);
    built.setAuthorityCertSerialNumber(orrin::BigInt(256));
    EXPECT_EQ(hexOf(built.toDer()), full);

    // Only the serial number.
    X509AuthorityKeyIdValue serialOnly;
    // A serial of 5 needs one content byte, so the output holds only the [2] element: 82 01 05
    // inside a SEQUENCE of length 3.
    serialOnly.setAuthorityCertSerialNumber(orrin::BigInt(5));
    EXPECT_EQ(hexOf(serialOnly.toDer()), "30 03 82 01 05");
}

// Here the issuer is a bare Name under an explicit [1]; the newer value wraps it in GeneralNames
// instead. No key identifier is set, so no [0] is written, and a serial of 7 becomes 82 01 07.
TEST(X509OldAuthorityKeyIdValue, IssuerNameUnderExplicitTag)
{
    const std::string issuerName = name({rdn({cn("old")})});
    X509OldAuthorityKeyIdValue built;
    built.setAuthorityCertIssuer(decoded<orrin::X501Dn>(issuerName));
    built.setAuthorityCertSerialNumber(orrin::BigInt(7));
    const std::string der = tlv("30", tlv("A1", issuerName) + " 82 01 07");
    EXPECT_EQ(hexOf(built.toDer()), der);

    const X509OldAuthorityKeyIdValue read(bytesOf(der));
    EXPECT_FALSE(read.hasFields(X509OldAuthorityKeyIdValue::KEY_IDENTIFIER));
    // The field flags of this class are named CERT_ISSUER and CERT_SERIAL_NUMBER, unlike the
    // AUTHORITY_ names of the newer value.
    EXPECT_TRUE(read.hasFields(X509OldAuthorityKeyIdValue::CERT_ISSUER | X509OldAuthorityKeyIdValue::CERT_SERIAL_NUMBER));
    EXPECT_TRUE(read.getCertIssuer().equalsExactly(decoded<orrin::X501Dn>(issuerName)));
    EXPECT_EQ(hexOf(read.toDer()), der);
}

// The rows cover, in order: two BOOLEANs; a NULL where the BOOLEAN goes; a missing value; a second
// OCTET STRING; a NULL after an extension; a BIT STRING as key identifier; [2] before [0]; [2]
// before [1]; and the issuer forms swapped between the two authority classes. The last row is the
// old value with [2] before [0].
TEST(X509Extensions, MalformedInputNamesItsStructure)
{
    const std::string issuer = tlv("A1", tlv("A4", name({rdn({cn("ca")})})));
    const struct {
        std::function<void()> decode;
        const char* message;
    } cases[] = {
        {[] { extensionOf(extension(SKI, "01 01 FF 01 01 FF", "04 00")); }, "Invalid X.509 extension."},
        {[] { extensionOf(extension(SKI, "05 00", "04 00")); }, "Invalid X.509 extension."},
        {[] { extensionOf(tlv("30", tlv("06", SKI))); }, "Invalid X.509 extension."},
        {[] { extensionOf(tlv("30", tlv("06", SKI) + " 04 00 04 00")); }, "Invalid X.509 extension."},
        {[] { decoded<X509Extensions>(tlv("30", extension(SKI, "", "") + " 05 00")); }, "Invalid X.509 extensions."},
        {[] { X509SubjectKeyIdValue(bytesOf("03 01 00")); }, "Invalid X.509 subject key identifier extension."},
        // [2] before [0]: the [0] is left unread.
        {[] { X509AuthorityKeyIdValue(bytesOf("30 06 82 01 05 80 01 01")); },
         "Invalid X.509 authority key identifier extension."},
        {[&] { X509AuthorityKeyIdValue(bytesOf(tlv("30", "82 01 05 " + issuer))); },
         "Invalid X.509 authority key identifier extension."},
        // The issuer as an explicit Name is not GeneralNames, and the other way round.
        {[] { X509AuthorityKeyIdValue(bytesOf(tlv("30", tlv("A1", name({rdn({cn("ca")})}))))); },
         "Invalid X.509 authority key identifier extension."},
        {[&] { X509OldAuthorityKeyIdValue(bytesOf(tlv("30", issuer))); },
         "Invalid X.509 authority key identifier extension."},
        {[] { X509OldAuthorityKeyIdValue(bytesOf("30 06 82 01 05 80 01 01")); },
         "Invalid X.509 authority key identifier extension."},
    };
    // expectRaise runs each lambda and checks both the MALFORMED_DATA code and the exact message.
    // The trailing-byte case after this loop checks only the exception type.
    for (const auto& c : cases)
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, c.message, c.decode);

    // Bytes after the value are refused by the block decoder.
    EXPECT_THROW(X509SubjectKeyIdValue(bytesOf("04 00 00")), orrin::exception);
}

} // namespace
