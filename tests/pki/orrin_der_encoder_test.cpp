#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::DerEncoder;

constexpr uint32_t INTEGER = 2;

TEST(DerEncoder, IntegersOfUnsignedValues)
{
    const struct {
        uint32_t value;
        const char* tlv;
    } cases[] = {
        {0, "02 01 00"},           {127, "02 01 7F"},          {128, "02 02 00 80"},
        {0x7FFF, "02 02 7F FF"},   {0x8000, "02 03 00 80 00"}, {0x7FFFFF, "02 03 7F FF FF"},
        {0x800000, "02 04 00 80 00 00"},                       {0x7FFFFFFF, "02 04 7F FF FF FF"},
        {0x80000000, "02 05 00 80 00 00 00"},                  {0xFFFFFFFF, "02 05 00 FF FF FF FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(DerEncoder().addInteger(c.value, INTEGER).getBytes()), c.tlv) << c.value;
        EXPECT_EQ(hexOf(DerEncoder().addInteger(orrin::BigInt(int64_t(c.value)), INTEGER).getBytes()), c.tlv)
            << c.value;
    }
}

TEST(DerEncoder, IntegersOfBigValues)
{
    const struct {
        int64_t value;
        const char* tlv;
    } cases[] = {
        {-1, "02 01 FF"}, {-128, "02 01 80"}, {-129, "02 02 FF 7F"}, {255, "02 02 00 FF"}, {-256, "02 02 FF 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(DerEncoder().addInteger(orrin::BigInt(c.value), INTEGER).getBytes()), c.tlv) << c.value;
    // [1] IMPLICIT INTEGER of a secret value.
    orrin::BigInt secret;
    secret.setSecure(true);
    secret.setUnsignedBeBytes(bytesOf("80 00 00 00 00 00 00 00 01"));
    EXPECT_EQ(hexOf(DerEncoder().setSecure(true).addInteger(secret, 0x80000001).getBytes()),
              "81 0A 00 80 00 00 00 00 00 00 00 01");
}

TEST(DerEncoder, SmallTypedValues)
{
    orrin::Bits nine;
    nine.setAsn1Bytes(bytesOf("FF 80").data(), 9);
    orrin::Bits sixteen;
    sixteen.setAsn1Bytes(bytesOf("12 34").data(), 16);
    orrin::Bits odd;
    odd.setAsn1Bytes(bytesOf("FF").data(), 3);
    const struct {
        const char* name;
        orrin::Bytes encoding;
        const char* expected;
    } cases[] = {
        {"true", DerEncoder().addBoolean(true, 1).getBytes(), "01 01 FF"},
        {"false", DerEncoder().addBoolean(false, 1).getBytes(), "01 01 00"},
        {"null", DerEncoder().addNull(5).getBytes(), "05 00"},
        {"9 bits", DerEncoder().addBitString(nine, 3).getBytes(), "03 03 07 FF 80"},
        {"16 bits", DerEncoder().addBitString(sixteen, 3).getBytes(), "03 03 00 12 34"},
        {"3 bits, unused zero", DerEncoder().addBitString(odd, 3).getBytes(), "03 02 05 E0"},
        {"no bits", DerEncoder().addBitString(orrin::Bits(), 3).getBytes(), "03 01 00"},
        {"octet bits", DerEncoder().addBitString(bytesOf("AB CD"), 3).getBytes(), "03 03 00 AB CD"},
        {"octets", DerEncoder().addOctetString(bytesOf("01 02"), 4).getBytes(), "04 02 01 02"},
        {"text octets", DerEncoder().addOctetString(orrin::cstring("ab", 2), 0x80000002).getBytes(), "82 02 61 62"},
        {"ia5", DerEncoder().addIa5String(orrin::cstring("a@b", 3), 22).getBytes(), "16 03 61 40 62"},
        {"oid", DerEncoder().addObjectIdentifier(bytesOf("88 37"), 6).getBytes(), "06 02 88 37"},
        {"explicit", DerEncoder().addExplicitTlv(0xA0000000, 2, bytesOf("02").data(), 1).getBytes(), "A0 03 02 01 02"},
        {"explicit integer", DerEncoder().addExplicitInteger(0xA0000000, 128, 2).getBytes(), "A0 04 02 02 00 80"},
        {"retagged", DerEncoder().addRetaggedTlv(0xA0000009, bytesOf("30 03 02 01 05")).getBytes(), "A9 03 02 01 05"},
        {"retagged long", DerEncoder().addRetaggedTlv(0x80000000 | 200, bytesOf("02 01 05")).getBytes(),
         "9F 81 48 01 05"},
        {"given identifier", DerEncoder().addTlv(bytesOf("1F 81 00"), bytesOf("AA")).getBytes(), "1F 81 00 01 AA"},
        {"empty value", DerEncoder().addTlv(4, static_cast<const uint8_t*>(nullptr), 0).getBytes(), "04 00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(c.encoding), c.expected) << c.name;
}

TEST(DerEncoder, LengthOctetsFollowTheValueSize)
{
    const struct {
        uint32_t size;
        const char* header;
    } cases[] = {{127, "04 7F"}, {128, "04 81 80"}, {255, "04 81 FF"}, {256, "04 82 01 00"},
                 {65536, "04 83 01 00 00"}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> value(c.size, 0x5A);
        const orrin::Bytes tlv = DerEncoder().addOctetString(orrin::cbytes(value.data(), c.size), 4).getBytes();
        const std::string header = c.header;
        const uint32_t headerLength = uint32_t(header.size() + 1) / 3;
        EXPECT_EQ(tlv.length(), headerLength + c.size) << c.size;
        EXPECT_EQ(hexOf(tlv.data(), headerLength), header) << c.size;
        EXPECT_EQ(tlv.data()[tlv.length() - 1], 0x5A) << c.size;
    }
}

TEST(DerEncoder, WrappingBuildsAnAlgorithmIdentifier)
{
    DerEncoder encoder;
    encoder.addObjectIdentifier(bytesOf("2A 86 48 86 F7 0D 01 01 0B"), 6).addNull(5).wrapSequence();
    EXPECT_EQ(hexOf(encoder.getBytes()), "30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00");
    EXPECT_EQ(hexOf(DerEncoder().addInteger(1u, 2).wrapSet().getBytes()), "31 03 02 01 01");
    EXPECT_EQ(hexOf(DerEncoder().wrap(0xA0000001).getBytes()), "A1 00");
}

TEST(DerEncoder, WrappingUsesFrontHeadroomWithoutMovingTheContents)
{
    const std::vector<uint8_t> value(300, 0x11);
    DerEncoder encoder;
    encoder.addOctetString(orrin::cbytes(value.data(), uint32_t(value.size())), 4);
    const uint8_t* contents = encoder.getBytes().data();
    encoder.wrapSequence().wrap(0xA0000003).wrapSequence();
    const orrin::Bytes out = encoder.getBytes();
    EXPECT_EQ(hexOf(out.data(), 12), "30 82 01 38 A3 82 01 34 30 82 01 30");
    EXPECT_EQ(out.data() + 12, contents) << "the contents were copied";
}

TEST(DerEncoder, TimesInUtc)
{
    const orrin::Time t = orrin::Time().fromDateTime(2020, 4, 21, 12, 34, 56);
    EXPECT_EQ(asn1_test::toString(DerEncoder().addUtcTime(t, 23).getBytes()), "\x17\x0D" "200421123456Z");
    EXPECT_EQ(asn1_test::toString(DerEncoder().addGeneralizedTime(t, 24).getBytes()), "\x18\x0F" "20200421123456Z");
    orrin::Time fraction = t;
    fraction.setFractionSecond(500000000000);
    EXPECT_EQ(asn1_test::toString(DerEncoder().addGeneralizedTime(fraction, 24).getBytes()),
              "\x18\x11" "20200421123456.5Z");
    // Two-digit years outside 1950-2049 would read back in another century.
    for (int year : {1949, 2050}) {
        const auto failure = failureOf([&] { DerEncoder().addUtcTime(orrin::Time().fromDateTime(year, 1, 1, 0, 0, 0), 23); });
        EXPECT_EQ(failure.code, orrin::ErrorCode::INVALID_ARGUMENT) << year;
        EXPECT_EQ(failure.message, "Unsupported year for UTCTime: " + std::to_string(year) + ".");
    }
    EXPECT_EQ(asn1_test::toString(DerEncoder().addUtcTime(orrin::Time().fromDateTime(1950, 1, 1, 0, 0, 0), 23).getBytes()),
              "\x17\x0D" "500101000000Z");
}

TEST(DerEncoder, RefusesNullDataAndBrokenTlvs)
{
    const struct {
        const char* name;
        std::function<void()> call;
        uint32_t code;
        const char* message;
    } cases[] = {
        {"addTlv", [] { DerEncoder().addTlv(4, static_cast<const uint8_t*>(nullptr), 1); },
         orrin::ErrorCode::ARGUMENT_REQUIRED, ""},
        {"addExplicitTlv", [] { DerEncoder().addExplicitTlv(0xA0000000, 4, nullptr, 1); },
         orrin::ErrorCode::ARGUMENT_REQUIRED, ""},
        {"retag empty", [] { DerEncoder().addRetaggedTlv(4, orrin::cbytes()); }, orrin::ErrorCode::ASN1_MALFORMED,
         "ASN.1 tag field length = 0."},
        {"retag broken", [] { DerEncoder().addRetaggedTlv(4, bytesOf("1F 81")); }, orrin::ErrorCode::ASN1_MALFORMED,
         "ASN.1 tag field too short."},
    };
    for (const auto& c : cases) {
        const auto failure = failureOf(c.call);
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_EQ(failure.message, c.message) << c.name;
    }
}

TEST(DerEncoder, RefusesOutputBeyondThirtyTwoBitLengths)
{
    // Views that claim nearly 4 GiB: the sums are checked in 64 bits before
    // any octet is read or any memory reserved.
    const uint8_t huge[1] = {0};
    const auto failure = failureOf([&] {
        DerEncoder encoder;
        encoder.addOctetString(bytesOf("00"), 4);
        encoder.append(orrin::cbytes(huge, 0xFFFFFFFE));
    });
    EXPECT_EQ(failure.code, orrin::ErrorCode::TOO_MANY);
    EXPECT_EQ(failure.message, "ASN.1 value too long to encode.");
    const auto tlvFailure = failureOf([&] {
        DerEncoder().addTlv(4, huge, 0xFFFFFFF8);
    });
    EXPECT_EQ(tlvFailure.code, orrin::ErrorCode::TOO_MANY);
}

TEST(DerEncoder, SecureOutputIsMarked)
{
    DerEncoder encoder;
    encoder.setSecure(true).addOctetString(bytesOf("01 02 03"), 4);
    EXPECT_TRUE(encoder.getBytes().isSecure());
    EXPECT_FALSE(DerEncoder().addNull(5).getBytes().isSecure());
}

} // namespace
