// The TBSCertificate: the version element follows its presence bit, the
// optional elements follow the version, and decoding takes every element
// in its place or fails as a whole.

#include "orrin_bits.h"
#include "orrin_error_codes.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_extensions.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "x501_name_builder.h"
#include "x509_cert_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::ErrorCode::INVALID_ARGUMENT;
using orrin::ErrorCode::MALFORMED_DATA;
using orrin::X509CertFields;
using test_support::expectRaise;
using x501_test::decoded;
using x501_test::spaced;
using x501_test::tlv;
using x509_test::encodableFields;
using x509_test::tbs;
using x509_test::versionElement;

// One basicConstraints extension (cA TRUE), critical.
const std::string BASIC_CONSTRAINTS = tlv("30", "06 03 55 1D 13 01 01 FF " + tlv("04", "30 03 01 01 FF"));

// Loads bitCount bits from the given octets; for example, "A0" with 3 bits holds 101 and encodes
// as the BIT STRING 05 A0, where 05 counts the 8 − 3 unused bits.
orrin::Bits bits(const std::string& hex, uint64_t bitCount)
{
    const orrin::Bytes octets = bytesOf(hex);
    orrin::Bits value;
    value.setAsn1Bytes(octets.data(), bitCount);
    return value;
}

orrin::X509Extensions extensions(const std::string& listHex)
{
    // Wraps the concatenated Extension elements in a SEQUENCE before decoding, so callers pass
    // only the list contents.
    return decoded<orrin::X509Extensions>(tlv("30", listHex));
}

TEST(X509CertFields, NewObjectHoldsTheDefaults)
{
    // A default object reports version 1 with no presence bits set, so no optional element and no
    // version element would be written.
    const X509CertFields fields;
    EXPECT_EQ(fields.getVersion(), 1u);
    EXPECT_EQ(fields.getFlags(), 0u);
    EXPECT_EQ(fields.getRequiredVersion(), 1u);
    EXPECT_EQ(fields.getSerialNumber().compare(0), 0);
    EXPECT_EQ(fields.getSignature().getAlg(), orrin::AlgId::UNKNOWN);
    EXPECT_EQ(fields.getSubject().size(), 0u);
    EXPECT_TRUE(fields.getSubjectUniqueId().isEmpty());
    EXPECT_EQ(fields.getExtensions().size(), 0u);
}

// The version element is written when its bit is set, except for version
// 1: DER leaves out the DEFAULT.
TEST(X509CertFields, VersionElementFollowsItsBit)
{
    struct Case {
        uint32_t setVersion; // 0: not called
        std::string expected;
    };
    // The version element carries the version minus one: version 2 writes 01 and version 3 writes
    // 02. Version 1 writes nothing, even though setVersion(1) sets the bit.
    const Case cases[] = {
        {0, tbs("")},
        {1, tbs("")},
        {2, tbs(versionElement("01"))},
        {3, tbs(versionElement("02"))},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh fields, so a bit set by an earlier case cannot carry over.
        X509CertFields fields = encodableFields();
        if (c.setVersion != 0)
            fields.setVersion(c.setVersion);
        EXPECT_EQ(hexOf(fields.toDer()), spaced(c.expected)) << c.setVersion;
        // Any call to setVersion sets FLAG_VERSION, including a call with 1.
        EXPECT_EQ(fields.hasFields(X509CertFields::FLAG_VERSION), c.setVersion != 0);
    }
}

// DER that was read is written back octet for octet: the version element
// only when it was there, any serial number (zero, negative, long). An
// explicit version 1 is read with its bit and written as DER, without it.
TEST(X509CertFields, DecodesAndWritesBackTheSameElements)
{
    struct Case {
        std::string version;
        std::string serial;
        uint32_t expectedVersion;
        bool versionPresent;
    };
    // Serial numbers: zero; FF, which is −1; nine octets whose leading 00 keeps the value positive
    // despite the 0x80 that follows; and a twenty-octet value.
    const Case cases[] = {
        {"", "02 01 05", 1, false},
        {versionElement("01"), "02 01 00", 2, true},
        {versionElement("02"), "02 01 FF", 3, true},
        {versionElement("02"), "02 09 00 80 00 00 00 00 00 00 01", 3, true},
        {versionElement("02"), "02 14 7F 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 11 22 33", 3, true},
    };
    for (const Case& c : cases) {
        const std::string input = tbs(c.version, c.serial);
        const X509CertFields fields = decoded<X509CertFields>(input);
        EXPECT_EQ(fields.getVersion(), c.expectedVersion) << input;
        EXPECT_EQ(fields.hasFields(X509CertFields::FLAG_VERSION), c.versionPresent) << input;
        // substr(6) drops the "02 xx " tag and one-octet length, leaving the content octets that
        // toBeBytes must return unchanged.
        EXPECT_EQ(hexOf(fields.getSerialNumber().toBeBytes()), spaced(c.serial.substr(6))) << input;
        EXPECT_EQ(hexOf(fields.toDer()), spaced(input));
    }
    const X509CertFields negative = decoded<X509CertFields>(tbs("", "02 01 FF"));
    EXPECT_EQ(negative.getSerialNumber().compare(-1), 0);

    // An explicit version element 00 (version 1) is read with its bit set but written back without
    // the element.
    const X509CertFields explicitV1 = decoded<X509CertFields>(tbs(versionElement("00")));
    EXPECT_EQ(explicitV1.getVersion(), 1u);
    EXPECT_TRUE(explicitV1.hasFields(X509CertFields::FLAG_VERSION));
    EXPECT_EQ(hexOf(explicitV1.toDer()), spaced(tbs("")));
}

TEST(X509CertFields, RefusesVersionsOutsideOneToThree)
{
    // 03 is version 4, FF is negative, and the two five-octet values exceed the range; the last is
    // 4294967295, whose version number 4294967296 does not fit in 32 bits.
    for (const char* version : {"03", "FF", "01 00 00 00 00", "00 FF FF FF FF"}) {
        expectRaise(MALFORMED_DATA, "Invalid tbs certificate.",
                    [&] { decoded<X509CertFields>(tbs(versionElement(version))); });
    }
    for (uint32_t version : {0u, 4u}) {
        X509CertFields fields;
        fields.setVersion(2);
        const std::string message = "Invalid certificate version: specified = " + std::to_string(version);
        // setVersion refuses 0 and 4 with INVALID_ARGUMENT, names the refused number in the
        // message, and keeps the earlier version 2.
        expectRaise(INVALID_ARGUMENT, message.c_str(), [&] { fields.setVersion(version); });
        EXPECT_EQ(fields.getVersion(), 2u);
    }
}

// Optional elements that were set are written whatever the version; the
// required version follows the bits alone.
TEST(X509CertFields, OptionalElementsAreWrittenWhateverTheVersion)
{
    // issuerUniqueID holds 3 bits (5 unused bits, value A0); subjectUniqueID holds 16 bits with no
    // unused bits.
    const std::string issuerId = "81 02 05 A0";  // 3 bits: 101
    const std::string subjectId = "82 03 00 12 34";
    const std::string emptyExtensions = "A3 02 30 00";
    struct Case {
        uint32_t version;
        bool issuer;
        bool subject;
        bool extensions;
        uint32_t requiredVersion;
        std::string written;
    };
    // The required version is 2 when a unique id is set and 3 when extensions are set, whatever
    // setVersion chose; even version 1 writes every element that was set.
    const Case cases[] = {
        {1, true, false, false, 2, issuerId},
        {2, true, false, false, 2, issuerId},
        {2, false, true, false, 2, subjectId},
        {2, true, true, false, 2, issuerId + " " + subjectId},
        {1, false, false, true, 3, emptyExtensions},
        {2, true, false, true, 3, issuerId + " " + emptyExtensions},
        {3, false, false, true, 3, emptyExtensions},
        {3, true, true, true, 3, issuerId + " " + subjectId + " " + emptyExtensions},
    };
    for (const Case& c : cases) {
        X509CertFields fields = encodableFields();
        fields.setVersion(c.version);
        if (c.issuer)
            fields.setIssuerUniqueId(bits("A0", 3));
        if (c.subject)
            fields.setSubjectUniqueId(bits("12 34", 16));
        if (c.extensions)
            fields.setExtensions(orrin::X509Extensions());
        EXPECT_EQ(fields.getRequiredVersion(), c.requiredVersion);
        EXPECT_EQ(fields.getVersion(), c.version);
        // The expected version element is version − 1 as one hex digit after "0", and it is
        // omitted for version 1.
        const std::string version = c.version == 1 ? "" : versionElement("0" + std::to_string(c.version - 1));
        EXPECT_EQ(hexOf(fields.toDer()), spaced(tbs(version, "02 01 05", c.written)))
            << c.version << c.issuer << c.subject << c.extensions;
    }
}

// Extensions and unique identifiers are read whatever the version says, the
// bit lengths as given, and written back as they came.
TEST(X509CertFields, ReadsOptionalElementsWhateverTheVersion)
{
    // A version 1 TBSCertificate that still carries a 4-bit issuer id (4 unused bits, F0), an
    // empty subject id (82 01 00: only the unused-bit count) and one extension.
    const std::string version1 = tbs("", "02 01 05", "81 02 04 F0 82 01 00 " + tlv("A3", tlv("30", BASIC_CONSTRAINTS)));
    const X509CertFields fields = decoded<X509CertFields>(version1);
    EXPECT_EQ(hexOf(fields.toDer()), spaced(version1));
    EXPECT_EQ(fields.getVersion(), 1u);
    // The version bit stays clear because the input had no version element, while all three
    // optional bits are set.
    EXPECT_EQ(fields.getFlags(), X509CertFields::FLAG_ISSUER_UNIQUE_ID | X509CertFields::FLAG_SUBJECT_UNIQUE_ID |
                                     X509CertFields::FLAG_EXTENSIONS);
    EXPECT_EQ(fields.getIssuerUniqueId().getBitLength(), 4u);
    EXPECT_EQ(fields.getSubjectUniqueId().getBitLength(), 0u);
    ASSERT_EQ(fields.getExtensions().size(), 1u);
    EXPECT_TRUE(fields.getExtensions().front().isCritical());
    EXPECT_EQ(fields.getRequiredVersion(), 3u);

    // Raising the copy to version 3 adds only the A0 version element in front; the serial number
    // and optional elements are written as before.
    X509CertFields v3 = fields;
    v3.setVersion(3);
    EXPECT_EQ(hexOf(v3.toDer()),
              spaced(tbs(versionElement("02"), "02 01 05",
                         "81 02 04 F0 82 01 00 " + tlv("A3", tlv("30", BASIC_CONSTRAINTS)))));
}

// A TBSCertificate is read whole or not at all: misplaced, repeated or
// unknown elements are left over and fail, as do broken nested structures.
TEST(X509CertFields, RefusesMalformedCertificates)
{
    const std::string extensionsElement = tlv("A3", tlv("30", BASIC_CONSTRAINTS));
    // In order: ids swapped, an id after the extensions, extensions twice, unknown [4],
    // constructed [1], a stray INTEGER, an INTEGER where an Extension belongs, a NULL after the
    // Extensions SEQUENCE, an empty SEQUENCE, a version alone, a SET tag instead of SEQUENCE, the
    // serial as an OCTET STRING, and two INTEGERs inside the version element.
    const std::string inputs[] = {
        tbs("", "02 01 05", "82 01 00 81 01 00"),
        tbs("", "02 01 05", extensionsElement + " 81 01 00"),
        tbs("", "02 01 05", extensionsElement + " " + extensionsElement),
        tbs("", "02 01 05", "84 01 00"),
        tbs("", "02 01 05", "A1 03 03 01 00"),
        tbs("", "02 01 05", "02 01 01"),
        tbs("", "02 01 05", tlv("A3", "30 03 02 01 01")),
        tbs("", "02 01 05", tlv("A3", tlv("30", BASIC_CONSTRAINTS) + " 05 00")),
        tlv("30", ""),
        tlv("30", versionElement("02")),
        "31" + tbs("").substr(2),
        tbs(versionElement("02"), "04 01 05"),
        tbs(tlv("A0", "02 01 02 02 01 00")),
    };
    for (const std::string& input : inputs)
        expectRaise(MALFORMED_DATA, "Invalid tbs certificate.", [&] { decoded<X509CertFields>(input); });
}

TEST(X509CertFields, CopiesShareUntilOneChanges)
{
    const X509CertFields original = decoded<X509CertFields>(tbs(versionElement("02")));
    X509CertFields copy = original;
    // Three setters on the copy; the original must keep serial 5, no extensions and the one-RDN
    // subject that tbs gave it.
    copy.setSerialNumber(orrin::BigInt(77));
    copy.setExtensions(extensions(BASIC_CONSTRAINTS));
    copy.setSubject(orrin::X501Dn());
    EXPECT_EQ(original.getSerialNumber().compare(5), 0);
    EXPECT_FALSE(original.hasFields(X509CertFields::FLAG_EXTENSIONS));
    EXPECT_EQ(original.getSubject().size(), 1u);

    X509CertFields decodedOver = original;
    // fromBer on a copy replaces every field and clears the version bit of that copy, while the
    // original keeps version 3 and serial 5.
    decodedOver.fromBer(bytesOf(tbs("", "02 01 09")));
    EXPECT_EQ(original.getVersion(), 3u);
    EXPECT_EQ(original.getSerialNumber().compare(5), 0);
    EXPECT_EQ(decodedOver.getVersion(), 1u);
    EXPECT_FALSE(decodedOver.hasFields(X509CertFields::FLAG_VERSION));
}

} // namespace
