// The DirectoryString CHOICE: its five string types kept octet for octet,
// every other tag refused.

#include "orrin_error_codes.h"
#include "orrin_x501_directory_string.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

namespace {

using asn1_test::bytesOf;
using asn1_test::describe;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::X501DirectoryString;

// Uses the String's length rather than its terminator, so zero octets inside UniversalString and
// BMPString values stay in the hex.
std::string hexOfValue(const orrin::String& value)
{
    return hexOf(reinterpret_cast<const uint8_t*>(value.c_str()), value.length());
}

TEST(X501DirectoryString, FiveStringTypesReencodeUnchanged)
{
    // Each value is the content octets exactly as read. Nothing is transcoded between string
    // types, and the empty UTF8String is also accepted.
    const struct {
        const char* ber;
        uint32_t tag;
        const char* value;
    } cases[] = {
        {"0C 03 C3 A9 61", X501DirectoryString::UTF8_STRING, "C3 A9 61"},
        {"13 02 41 42", X501DirectoryString::PRINTABLE_STRING, "41 42"},
        {"14 02 C2 61", X501DirectoryString::TELETEX_STRING, "C2 61"},
        {"1C 08 00 00 00 E9 00 01 F6 00", X501DirectoryString::UNIVERSAL_STRING, "00 00 00 E9 00 01 F6 00"},
        {"1E 06 00 E9 00 00 30 42", X501DirectoryString::BMP_STRING, "00 E9 00 00 30 42"},
        {"0C 00", X501DirectoryString::UTF8_STRING, ""},
    };
    for (const auto& c : cases) {
        X501DirectoryString s;
        s.fromBer(bytesOf(c.ber));
        EXPECT_EQ(s.getTag(), c.tag) << c.ber;
        // getValue returns raw content octets: for the BMPString this is the two-octet units as
        // read, not UTF-8.
        EXPECT_EQ(hexOfValue(s.getValue()), c.value) << c.ber;
        EXPECT_EQ(hexOf(s.toDer()), hexOf(bytesOf(c.ber))) << c.ber;
    }
}

TEST(X501DirectoryString, SegmentedBerStringIsJoined)
{
    X501DirectoryString s;
    // 3E 80 is a constructed BMPString of indefinite length holding two primitive segments. DER
    // joins them into a single primitive 1E of 2 + 2 = 4 octets.
    s.fromBer(bytesOf("3E 80 1E 02 00 41 1E 02 00 42 00 00"));
    EXPECT_EQ(s.getTag(), X501DirectoryString::BMP_STRING);
    EXPECT_EQ(hexOf(s.toDer()), "1E 04 00 41 00 42");
}

TEST(X501DirectoryString, DefaultCopyAndSet)
{
    X501DirectoryString s;
    // A default-constructed string is an empty UTF8String.
    EXPECT_EQ(hexOf(s.toDer()), "0C 00");
    s.setValue(X501DirectoryString::PRINTABLE_STRING, "Org");
    X501DirectoryString copy(s);
    // Setting the copy leaves s unchanged, as the next check shows.
    copy.setValue(X501DirectoryString::UTF8_STRING, "x");
    EXPECT_EQ(hexOf(s.toDer()), "13 03 4F 72 67");
    X501DirectoryString& alias = copy;
    // Assigning through an alias to itself keeps the value intact.
    copy = alias;
    EXPECT_EQ(hexOf(copy.toDer()), "0C 01 78");

    // 22 (0x16) is none of the five tags. The message prints the tag as eight hex digits, and s
    // keeps its earlier value after the throw.
    const auto failure = failureOf([&] { s.setValue(22, "x"); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::INVALID_ARGUMENT) << describe(failure);
    EXPECT_EQ(failure.message, "Invalid directory string type. tag32 = 00000016.");
    EXPECT_EQ(hexOf(s.toDer()), "13 03 4F 72 67");
}

TEST(X501DirectoryString, OtherTypesAreRefused)
{
    // The inputs cover other universal tags, a context-tagged wrapper, a SEQUENCE, a length past
    // the data, empty input and a context-specific tag. All of them share one code and one
    // message.
    for (const char* ber : {"16 03 61 62 63", "04 01 61", "1A 01 61", "A0 03 0C 01 61", "30 03 0C 01 61",
                            "0C 05 61", "", "8C 01 61"}) {
        X501DirectoryString s;
        // A value is set first so that the last check shows a failed fromBer leaves the old value
        // in place.
        s.setValue(X501DirectoryString::PRINTABLE_STRING, "keep");
        const auto failure = failureOf([&] { s.fromBer(bytesOf(ber)); });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << ber << ": " << describe(failure);
        EXPECT_EQ(failure.message, "Invalid X.501 DirectoryString.") << ber;
        EXPECT_EQ(hexOf(s.toDer()), "13 04 6B 65 65 70") << ber;
    }
}

} // namespace
