/*
 * Exercises the typed Asn1Parser readers on hand-written BER: integers and their unsigned range,
 * booleans, octet, bit and character strings, NULL, object identifiers, UTC and generalized times,
 * explicit and retagged elements, nesting and terminate. Each input is wrapped in an Over that
 * owns the octets, and bad inputs are checked through failureOf for their error codes and
 * messages. Tag-checked readers such as readInteger take a tag32 and read header and value
 * together, while the ...Value readers need a header that was already read or peeked.
 */
#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_time_elems.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;
using asn1_test::toString;
using orrin::Asn1Parser;
using orrin::ErrorCode::ASN1_MALFORMED;
using orrin::ErrorCode::MALFORMED_DATA;
using orrin::ErrorCode::MALFORMED_TEXT;

// A parser over its own copy of the octets.
struct Over {
    // block is declared before parser, so it exists when the parser is built over it.
    explicit Over(const std::string& hex) : block(bytesOf(hex)), parser(block) {}
    orrin::Bytes block;
    Asn1Parser parser;
};

// Formats a Time as fourteen digits, year through second, so instants can be compared as text.
std::string utc(const orrin::Time& t)
{
    return toString(orrin::Bytes(t.format("YYYYMMDDHHmmss", 0)));
}

TEST(Asn1Parser, IntegersAndTheirRanges)
{
    // 02 01 FF is -1 in two's complement, 02 02 00 FF needs its leading 00 to be 255, and 00 FF FF
    // FF FF is the largest value that fits in an unsigned int.
    EXPECT_EQ(Over("02 01 FF").parser.readInteger(2).compare(-1), 0);
    EXPECT_EQ(Over("02 02 00 FF").parser.readInteger(2).compare(255), 0);
    EXPECT_EQ(Over("02 05 00 FF FF FF FF").parser.readIntegerToUint(2), 0xFFFFFFFFu);
    const orrin::BigInt secret = Over("02 03 01 00 01").parser.readSecureInteger(2);
    EXPECT_EQ(secret.compare(65537), 0);
    EXPECT_TRUE(secret.getCore().isSecure());
    // In the bad cases, -1 is below the range, 01 00 00 00 00 is one above it, the wrong tag and
    // the constructed INTEGER fail the tag check, and an empty value is not an INTEGER.
    const struct {
        const char* ber;
        uint32_t code;
        const char* message;
    } bad[] = {
        {"02 01 FF", orrin::ErrorCode::BELOW_LIMIT, "This BitInteger value exceeds the range of unsigned int."},
        {"02 05 01 00 00 00 00", orrin::ErrorCode::ABOVE_LIMIT, "This BitInteger value exceeds the range of unsigned int."},
        {"04 01 00", MALFORMED_TEXT, "Invalid ASN.1 tag field.Read tag32 = 00000004, required tag32 = 00000002."},
        {"02 00", ASN1_MALFORMED, "Invalid ASN.1 INTEGER."},
        {"22 03 02 01 05", MALFORMED_TEXT, "Invalid ASN.1 tag field.Read tag32 = 20000002, required tag32 = 00000002."},
    };
    for (const auto& c : bad) {
        Over in(c.ber);
        const auto failure = failureOf([&] { in.parser.readIntegerToUint(2); });
        EXPECT_EQ(failure.code, c.code) << c.ber;
        EXPECT_EQ(failure.message, c.message) << c.ber;
    }
    // The value reader refuses a constructed or indefinite INTEGER.
    for (const char* ber : {"22 03 02 01 05", "02 80 05 00 00"}) {
        Over in(ber);
        in.parser.readTagAndLen();
        EXPECT_EQ(failureOf([&] { in.parser.readIntegerValue(); }).message, "Invalid ASN.1 INTEGER.") << ber;
    }
}

TEST(Asn1Parser, ImplicitTagReadThroughXchg)
{
    Over in("81 01 05");
    // The [1] header must match 0x80000001 and is then read as an INTEGER by readInteger(2); a [2]
    // header does not match.
    in.parser.peekSpecificTagAndLenXchg(0x80000001, 2);
    EXPECT_EQ(in.parser.readInteger(2).compare(5), 0);
    Over other("82 01 05");
    const auto failure = failureOf([&] { other.parser.peekSpecificTagAndLenXchg(0x80000001, 2); });
    EXPECT_EQ(failure.code, ASN1_MALFORMED);
    EXPECT_EQ(failure.message, "Unmatched ASN.1 tag.");
    Over value("81 01 07");
    EXPECT_EQ(value.parser.peekTag32AndLenXchg(2), 0x80000001u);
    EXPECT_EQ(value.parser.readIntegerValueToUint(), 7u) << "a cached header is consumed first";
}

TEST(Asn1Parser, Booleans)
{
    // Any nonzero octet, 01 or FF alike, reads as true.
    EXPECT_TRUE(Over("01 01 01").parser.readBoolean(1));
    EXPECT_TRUE(Over("01 01 FF").parser.readBoolean(1));
    EXPECT_FALSE(Over("01 01 00").parser.readBoolean(1));
    const struct {
        const char* ber;
        const char* message;
    } bad[] = {
        {"01 02 00 00", "Invalid ASN.1 BOOLEAN."},
        {"01 00", "Invalid ASN.1 BOOLEAN."},
        {"21 03 01 01 FF", "Invalid ASN.1 BOOLEAN tag."},
    };
    for (const auto& c : bad) {
        Over in(c.ber);
        in.parser.readTagAndLen();
        const auto failure = failureOf([&] { in.parser.readBooleanValue(); });
        EXPECT_EQ(failure.code, MALFORMED_DATA) << c.ber;
        EXPECT_EQ(failure.message, c.message) << c.ber;
    }
    // Once the single value octet has been read through the context, nothing is left for
    // readBooleanValue.
    Over partly("01 01 FF");
    partly.parser.readTagAndLen();
    uint8_t octet;
    partly.parser.getContext().readFully(&octet, 1);
    EXPECT_EQ(failureOf([&] { partly.parser.readBooleanValue(); }).message, "Invalid ASN.1 BOOLEAN.");
}

TEST(Asn1Parser, StringsBitsAndOctets)
{
    EXPECT_EQ(hexOf(Over("04 03 01 02 03").parser.readOctetString(4)), "01 02 03");
    EXPECT_EQ(hexOf(Over("24 80 04 01 AA 04 01 BB 00 00").parser.readOctetString(0x20000004)), "AA BB");
    EXPECT_TRUE(Over("04 01 AA").parser.readSecureOctetString(4).isSecure());
    EXPECT_EQ(hexOf(Over("03 03 00 AB CD").parser.readBitStringToBytes(3)), "AB CD");
    // The unused-bits octet 01 means the bits do not fill whole octets, which readBitStringToBytes
    // refuses.
    const auto notOctets = failureOf([] { Over("03 02 01 FE").parser.readBitStringToBytes(3); });
    EXPECT_EQ(notOctets.code, ASN1_MALFORMED);
    EXPECT_EQ(notOctets.message, "Bit string is not octets.");
    // Two octets with 7 unused bits give 16 - 7 = 9 bits, and getAsn1Bytes writes back the same 2
    // octets.
    const orrin::Bits bits = Over("03 03 07 FF 80").parser.readBitString(3);
    EXPECT_EQ(bits.getBitLength(), 9u);
    uint8_t asn1[2];
    EXPECT_EQ(hexOf(asn1, bits.getAsn1Bytes(asn1)), "FF 80");
    Over secure("03 02 00 11");
    secure.parser.readTagAndLen();
    EXPECT_TRUE(secure.parser.readSecureBitStringValue().isSecure());

    // The octets come unchanged, whatever the character set.
    const struct {
        const char* ber;
        std::function<orrin::String(Asn1Parser&)> read;
        const char* value;
    } strings[] = {
        {"0C 02 C3 A9", [](Asn1Parser& p) { return p.readUtf8StringValue(); }, "C3 A9"},
        {"13 02 41 42", [](Asn1Parser& p) { return p.readPrintableStringValue(); }, "41 42"},
        {"14 01 41", [](Asn1Parser& p) { return p.readTeletexStringValue(); }, "41"},
        {"36 80 16 01 61 16 01 62 00 00", [](Asn1Parser& p) { return p.readIa5StringValue(); }, "61 62"},
        {"1C 04 00 00 00 41", [](Asn1Parser& p) { return p.readUniversalStringValue(); }, "00 00 00 41"},
        {"1E 02 00 41", [](Asn1Parser& p) { return p.readBmpStringValue(); }, "00 41"},
    };
    // The IA5String case is constructed and indefinite, with IA5String segments, and still yields
    // the joined octets.
    for (const auto& c : strings) {
        Over in(c.ber);
        in.parser.readTagAndLen();
        EXPECT_EQ(hexOf(orrin::Bytes(c.read(in.parser))), c.value) << c.ber;
    }
}

TEST(Asn1Parser, NullAndObjectIdentifiers)
{
    // NULL must have an empty value, so 05 01 00 is refused.
    Over null("05 00");
    null.parser.readTagAndLen();
    null.parser.readNullValue();
    Over notNull("05 01 00");
    notNull.parser.readTagAndLen();
    EXPECT_EQ(failureOf([&] { notNull.parser.readNullValue(); }).message, "Invalid ASN.1 NULL value.");
    EXPECT_EQ(hexOf(Over("06 03 2B 0E 03").parser.readObjectIdentifier(6)), "2B 0E 03");
    // 06 00 has no subidentifiers, and 2A 86 ends on an octet with its high bit set, so its last
    // subidentifier never finishes.
    for (const char* ber : {"06 00", "06 02 2A 86"}) {
        const auto failure = failureOf([&] { Over(ber).parser.readObjectIdentifier(6); });
        EXPECT_EQ(failure.code, ASN1_MALFORMED) << ber;
        EXPECT_EQ(failure.message, "Invalid ASN.1 OBJECT IDENTIFIER.") << ber;
    }
}

TEST(Asn1Parser, Times)
{
    // UTCTime years 49 and 50 land in 2049 and 1950, a time without seconds gets 00, +0100 moves
    // 12:34:56 back to 11:34:56, and the format drops the fraction of a second.
    const struct {
        const char* ber;
        bool utc;
        const char* instant;
    } cases[] = {
        {"17 0D 34 39 31 32 33 31 32 33 35 39 35 39 5A", true, "20491231235959"},
        {"17 0D 35 30 30 31 30 31 30 30 30 30 30 30 5A", true, "19500101000000"},
        {"17 0B 35 30 30 31 30 31 30 30 30 30 5A", true, "19500101000000"},
        {"17 11 32 30 30 34 32 31 31 32 33 34 35 36 2B 30 31 30 30", true, "20200421113456"},
        {"18 0F 32 30 32 30 30 34 32 31 31 32 33 34 35 36 5A", false, "20200421123456"},
        {"18 11 32 30 32 30 30 34 32 31 31 32 33 34 35 36 2E 35 5A", false, "20200421123456"},
    };
    for (const auto& c : cases) {
        Over in(c.ber);
        in.parser.readTagAndLen();
        const orrin::Time t = c.utc ? in.parser.readUtcTimeValue() : in.parser.readGeneralizedTimeValue();
        EXPECT_EQ(utc(t), c.instant) << c.ber;
    }
    // The bad times are a trailing space, month 13 and a three-digit GeneralizedTime; each message
    // quotes the text as read.
    const struct {
        const char* ber;
        bool utc;
        const char* message;
    } bad[] = {
        {"17 0E 34 39 31 32 33 31 32 33 35 39 35 39 5A 20", true, "Invalid ASN.1 UtcTime value field: 491231235959Z "},
        {"17 0D 34 39 31 33 33 31 32 33 35 39 35 39 5A", true, "Invalid ASN.1 UtcTime value field: 491331235959Z"},
        {"18 03 32 30 32", false, "Invalid ASN.1 GeneralizedTime value field: 202"},
    };
    for (const auto& c : bad) {
        Over in(c.ber);
        in.parser.readTagAndLen();
        const auto failure = failureOf([&] { c.utc ? in.parser.readUtcTimeValue() : in.parser.readGeneralizedTimeValue(); });
        EXPECT_EQ(failure.code, MALFORMED_TEXT) << c.ber;
        EXPECT_EQ(failure.message, c.message) << c.ber;
    }
}

TEST(Asn1Parser, NestingExplicitTagsAndTerminate)
{
    Over in("30 0A A0 03 02 01 02 A1 03 02 01 05");
    // enter returns 0 for the first level, and [0] and [1] are explicit wrappers around INTEGERs 2
    // and 5.
    const uint32_t level = in.parser.enter(0x20000010);
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(in.parser.readExplicitIntegerToUint(0xA0000000, 2), 2u);
    uint32_t tag32 = 0;
    EXPECT_TRUE(in.parser.peekTagAndLenCalmly(&tag32));
    EXPECT_EQ(tag32, 0xA0000001u);
    EXPECT_EQ(hexOf(in.parser.readExplicitTlv(0xA0000001)), "02 01 05");
    EXPECT_TRUE(in.parser.eoc());
    EXPECT_FALSE(in.parser.readTagAndLenCalmly(&tag32));
    in.parser.leave();
    in.parser.terminate();

    // readValue of an indefinite SEQUENCE returns its contents without the 00 00 marker.
    Over value("30 80 02 01 05 00 00");
    value.parser.readTagAndLen();
    EXPECT_EQ(hexOf(value.parser.readValue()), "02 01 05");

    // The trailing 00 after the definite SEQUENCE makes terminate fail; the deep case below shows
    // that an unleft level alone does not.
    Over tooMuch("30 03 02 01 05 00");
    tooMuch.parser.enter(0x20000010);
    tooMuch.parser.readInteger(2);
    const auto failure = failureOf([&] { tooMuch.parser.terminate(); });
    EXPECT_EQ(failure.code, ASN1_MALFORMED);
    EXPECT_EQ(failure.message, "Incomplete ASN.1");

    // Three nested SEQUENCEs: eoc(0) leaves both inner ones and reports the end of the outer one,
    // which leaves depth 1.
    Over deep("30 08 30 06 30 04 02 02 01 00");
    deep.parser.enter(0x20000010);
    deep.parser.enter(0x20000010);
    deep.parser.enter(0x20000010);
    deep.parser.readInteger(2);
    EXPECT_TRUE(deep.parser.eoc(0)) << "eoc(0) leaves the two inner levels first";
    EXPECT_EQ(deep.parser.getContext().getDepth(), 1u);
    deep.parser.terminate();

    // 31 is not the SEQUENCE identifier 30, so enter refuses it, and the calm header reads need a
    // non-null tag32 pointer.
    Over wrong("31 00");
    EXPECT_EQ(failureOf([&] { wrong.parser.enter(0x20000010); }).message, "Unmatched ASN.1 tag.");
    EXPECT_EQ(failureOf([&] { wrong.parser.readTagAndLenCalmly(nullptr); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(failureOf([&] { wrong.parser.peekTagAndLenCalmly(nullptr); }).code, orrin::ErrorCode::ARGUMENT_REQUIRED);
}

} // namespace
