// The tag-checked string readers take BER's segmented form: a constructed
// OCTET STRING, character string or BIT STRING (definite or indefinite)
// reads as the joined octets, in the structures that use them too; another
// tag is still refused.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_subject_public_key_info.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

TEST(Asn1ParserSegmentedStrings, TagCheckedReadersJoinSegments)
{
    struct Case {
        const char* ber;
        uint32_t tag32;
        const char* octets;
    };
    const Case cases[] = {
        {"24 80 04 01 AA 04 02 BB CC 00 00", 4, "AA BB CC"},
        {"24 07 04 01 AA 04 02 BB CC", 4, "AA BB CC"},
        {"A0 07 04 01 AA 04 02 BB CC", 0x80000000, "AA BB CC"},
        {"23 80 03 02 00 AA 03 02 00 BB 00 00", 3, "AA BB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ber);
        const orrin::Bytes ber = bytesOf(c.ber);
        if (c.tag32 == 3) {
            orrin::Asn1Parser parser(ber);
            EXPECT_EQ(hexOf(parser.readBitStringToBytes(c.tag32)), c.octets);
            parser.terminate();
        } else {
            orrin::Asn1Parser plain(ber);
            EXPECT_EQ(hexOf(plain.readOctetString(c.tag32)), c.octets);
            plain.terminate();
            orrin::Asn1Parser secure(ber);
            const orrin::Bytes octets = secure.readSecureOctetString(c.tag32);
            EXPECT_EQ(hexOf(octets), c.octets);
            EXPECT_TRUE(octets.isSecure());
        }
    }
    expectRaise(ErrorCode::MALFORMED_TEXT, nullptr, [] { orrin::Asn1Parser(bytesOf("30 03 04 01 AA")).readOctetString(4); });
}

// A character string is segmented as an OCTET STRING would be, so its
// segments are OCTET STRINGs; segments of the string's own tag are taken
// too, a third tag is not.
TEST(Asn1ParserSegmentedStrings, CharacterStringSegmentsInEitherForm)
{
    for (const char* ber : {"33 0F 04 06 48 65 6C 6C 6F 20 04 05 57 6F 72 6C 64",
                            "33 80 13 06 48 65 6C 6C 6F 20 04 05 57 6F 72 6C 64 00 00",
                            "33 11 24 08 04 06 48 65 6C 6C 6F 20 13 05 57 6F 72 6C 64"}) {
        SCOPED_TRACE(ber);
        const orrin::Bytes octets = bytesOf(ber);
        orrin::Asn1Parser parser(octets);
        parser.readTagAndLen();
        const orrin::String value = parser.readPrintableStringValue();
        EXPECT_EQ(std::string(value.c_str(), value.length()), "Hello World");
        parser.terminate();
    }
    const orrin::Bytes foreign = bytesOf("33 03 16 01 41");
    expectRaise(ErrorCode::ASN1_MALFORMED, "Invalid constructed ASN.1 value.", [&] {
        orrin::Asn1Parser parser(foreign);
        parser.readTagAndLen();
        parser.readPrintableStringValue();
    });
}

TEST(Asn1ParserSegmentedStrings, StructuresReadSegmentedBer)
{
    const orrin::SubjectPublicKeyInfo spki(
        bytesOf("30 80 30 80 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 00 00 23 80 03 02 00 AA 03 02 00 BB 00 00 00 00"));
    EXPECT_EQ(hexOf(spki.getSubjectPublicKey()), "AA BB");
    EXPECT_EQ(hexOf(spki.toDer()), "30 14 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 03 03 00 AA BB");

    const orrin::Pkcs8PrivateKey key(
        bytesOf("30 80 02 01 00 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 24 80 04 01 01 04 02 02 03 00 00 00 00"));
    EXPECT_EQ(hexOf(key.getPrivateKey()), "01 02 03");
    EXPECT_EQ(hexOf(key.toDer()), "30 17 02 01 00 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 04 03 01 02 03");

    orrin::Pkcs7DigestInfo info;
    info.fromBer(bytesOf("30 0F 30 07 06 05 2B 0E 03 02 1A 24 04 04 02 AB CD"));
    EXPECT_EQ(hexOf(info.getDigest()), "AB CD");

    // Only the last segment of a BIT STRING may leave bits unused, and a key
    // must not leave any.
    for (const char* bad : {"30 18 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 23 07 03 02 01 AA 03 01 00",
                            "30 19 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 23 08 03 02 00 AA 03 02 04 B0"}) {
        SCOPED_TRACE(bad);
        expectRaise(ErrorCode::MALFORMED_DATA, "Invalid SubjectPublicKeyInfo.",
                    [&] { orrin::SubjectPublicKeyInfo spki(bytesOf(bad)); });
    }
}

} // namespace
