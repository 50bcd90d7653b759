/*
 * Checks that US-ASCII character output gives one byte per character and '?' for anything above
 * 0x7F. Code-level encode and decode instead treat codes as byte values.
 */
#include "orrin_ces_us_ascii.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orrin::xchar_t;

std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

TEST(CesUsAscii, OneBytePerCharacter)
{
    orrin::CesUsAscii ascii;
    EXPECT_EQ(ascii.ces(), orrin::CharCoding::CES::US_ASCII);
    const xchar_t units[] = {0x41, 0xE9, 0x3042};
    EXPECT_EQ(bytesOf(ascii.fromUcs2(units, 3)), "A??");
    EXPECT_EQ(bytesOf(ascii.fromUcs4(units, 3)), "A??");
    // Codes of the set are byte values; one above 0xFF is no byte.
    EXPECT_EQ(bytesOf(ascii.encode(units, 3)), "A\xE9?");
    // A byte above 0x7F decodes to its own value, tagged with the US_ASCII set.
    orrin::Xstring codes = ascii.decodeToXstring("\xE9");
    ASSERT_EQ(codes.length(), 1u);
    EXPECT_EQ(codes.c_xstr()[0], 0xE9u);
    EXPECT_EQ(codes.getCcs(), orrin::CharCoding::CCS::US_ASCII);
    orrin::String out;
    try {
        // A null array with a nonzero count is rejected before anything is written.
        ascii.encode(out, nullptr, 2);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
}

} // namespace
