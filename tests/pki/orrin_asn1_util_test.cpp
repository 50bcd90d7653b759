#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::Asn1Util;
using orrin::ErrorCode::ASN1_MALFORMED;
using orrin::ErrorCode::ASN1_TAG_TOO_LONG;

std::string encodedTag(uint32_t tag32)
{
    uint8_t out[Asn1Util::MAX_TAG_OCTETS];
    const std::string viaBuffer = hexOf(out, Asn1Util::encodeTag32(out, tag32));
    EXPECT_EQ(viaBuffer, hexOf(Asn1Util::encodeTag32(tag32))) << std::hex << tag32;
    return viaBuffer;
}

TEST(Asn1Util, EncodesMinimalIdentifierOctets)
{
    const struct {
        uint32_t tag32;
        const char* octets;
    } cases[] = {
        {0x20000010, "30"},          {0xA0000003, "A3"},          {0x80000000, "80"},
        {0x0000001E, "1E"},          {0x0000001F, "1F 1F"},       {0x00000080, "1F 81 00"},
        {0xA00000C8, "BF 81 48"},    {0x1FFFFFFF, "1F 81 FF FF FF 7F"},
        {0x40000005, "45"},          {0xC0003FFF, "DF FF 7F"},    {0x00004000, "1F 81 80 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodedTag(c.tag32), c.octets);
        const orrin::Bytes field = bytesOf(c.octets);
        EXPECT_EQ(Asn1Util::decodeTag32(field), c.tag32) << c.octets;
        EXPECT_EQ(Asn1Util::scanTag(field), field.length()) << c.octets;
    }
}

TEST(Asn1Util, DecodingRejectsBrokenFields)
{
    EXPECT_EQ(Asn1Util::decodeTag32(bytesOf("1F 80 81 00")), 128u);
    const struct {
        const char* octets;
        uint32_t code;
        const char* message;
    } cases[] = {
        {"", ASN1_MALFORMED, "ASN.1 tag field length is 0."},
        {"02 05", ASN1_MALFORMED, "Invalid ASN.1 tag field."},
        {"1F 81 00 00", ASN1_MALFORMED, "Invalid ASN.1 tag field."},
        {"9F 81", ASN1_MALFORMED, "ASN.1 tag field too short."},
        {"1F 82 80 80 80 00", ASN1_TAG_TOO_LONG, "ASN.1 tag field too long."},
    };
    for (const auto& c : cases) {
        const auto failure = failureOf([&] { Asn1Util::decodeTag32(bytesOf(c.octets)); });
        EXPECT_EQ(failure.code, c.code) << c.octets;
        EXPECT_EQ(failure.message, c.message) << c.octets;
    }
}

TEST(Asn1Util, ScansIdentifierFieldsAtTheStartOfASpan)
{
    EXPECT_EQ(Asn1Util::scanTagCalmly(bytesOf("30 03 02 01 05")), 1u);
    EXPECT_EQ(Asn1Util::scanTagCalmly(bytesOf("BF 81 48 00")), 3u);
    EXPECT_EQ(Asn1Util::scanTagCalmly(bytesOf("BF 81")), 0u);
    EXPECT_EQ(Asn1Util::scanTagCalmly(orrin::cbytes()), 0u);
    EXPECT_EQ(failureOf([] { Asn1Util::scanTag(orrin::cbytes()); }).message, "ASN.1 tag field length = 0.");
    EXPECT_EQ(failureOf([] { Asn1Util::scanTag(bytesOf("5F 80 80")); }).message, "ASN.1 tag field too short.");
}

TEST(Asn1Util, EncodesMinimalLengths)
{
    const struct {
        uint32_t length;
        const char* octets;
    } cases[] = {
        {0, "00"},          {127, "7F"},           {128, "81 80"},          {255, "81 FF"},
        {256, "82 01 00"},  {65535, "82 FF FF"},   {65536, "83 01 00 00"},  {0xFFFFFF, "83 FF FF FF"},
        {0x1000000, "84 01 00 00 00"},             {0xFFFFFFFF, "84 FF FF FF FF"},
    };
    for (const auto& c : cases) {
        uint8_t out[Asn1Util::MAX_LENGTH_OCTETS];
        EXPECT_EQ(hexOf(out, Asn1Util::encodeLength(out, c.length)), c.octets) << c.length;
    }
}

TEST(Asn1Util, ComparesTagsWithoutTheConstructedBit)
{
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"04", "24", true},         {"04", "84", false},        {"", "", true},
        {"", "04", false},          {"1F 81 00", "3F 81 00", true}, {"1F 81 00", "1F 81 01", false},
        {"1F 81 00", "1F 80 81 00", false}, {"9F 1F", "BF 1F", true}, {"9F 1F", "5F 1F", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Asn1Util::equalsTag(bytesOf(c.a), bytesOf(c.b)), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(Asn1Util::equalsTag(bytesOf(c.b), bytesOf(c.a)), c.equal) << c.b << " / " << c.a;
    }
    EXPECT_TRUE(Asn1Util::isConstructed(bytesOf("30")));
    EXPECT_FALSE(Asn1Util::isConstructed(bytesOf("02")));
    EXPECT_FALSE(Asn1Util::isConstructed(orrin::cbytes()));
}

TEST(Asn1Util, BuildsDottedOidText)
{
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"2A 86 48 86 F7 0D 01 01 01", "1.2.840.113549.1.1.1"},
        {"2B 0E 03 02 1A", "1.3.14.3.2.26"},
        {"88 37", "2.999"},
        {"00", "0.0"},
        {"27", "0.39"},
        {"28", "1.0"},
        {"4F", "1.39"},
        {"50", "2.0"},
        {"88 37 03", "2.999.3"},
        // Subidentifiers above 64 bits: 2^64 as an arc, and a first
        // subidentifier of 2^70 + 80 (second arc 2^70).
        {"2A 82 80 80 80 80 80 80 80 80 00", "1.2.18446744073709551616"},
        {"81 80 80 80 80 80 80 80 80 80 50", "2.1180591620717411303424"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asn1_test::toString(orrin::Bytes(Asn1Util::buildOidString(bytesOf(c.content)))), c.text) << c.content;
}

TEST(Asn1Util, RejectsBrokenOrOversizedOidContent)
{
    for (const char* content : {"", "2A 86", "88"}) {
        EXPECT_TRUE(Asn1Util::buildOidStringCalmly(bytesOf(content)).isEmpty()) << content;
        const auto failure = failureOf([&] { Asn1Util::buildOidString(bytesOf(content)); });
        EXPECT_EQ(failure.code, ASN1_MALFORMED) << content;
        EXPECT_EQ(failure.message, "Invalid ASN.1 binary oid.") << content;
    }
    // One subidentifier spread over the whole cap still converts; one octet
    // more is refused.
    std::vector<uint8_t> huge(Asn1Util::MAX_OID_LENGTH, 0xFF);
    huge.back() = 0x7F;
    const orrin::String text = Asn1Util::buildOidString(orrin::cbytes(huge.data(), uint32_t(huge.size())));
    EXPECT_EQ(std::string(text.c_str(), 2), "2.");
    EXPECT_GT(text.length(), 8000u);
    huge.insert(huge.begin(), 0x2A);
    EXPECT_TRUE(Asn1Util::buildOidStringCalmly(orrin::cbytes(huge.data(), uint32_t(huge.size()))).isEmpty());
}

} // namespace
