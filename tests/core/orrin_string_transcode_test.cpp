/*
 * Checks String::transcode between character code sets: the bytes produced for UTF-8, UTF-8N,
 * EUC-JP and Shift_JIS conversions, that a conversion within one set passes an invalid byte
 * through unchanged, that the secure mark carries over to the result, and that an unavailable pair
 * raises UNSUPPORTED with a message naming both sets.
 */
#include "orrin_exception.h"
#include "orrin_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orrin::CharCoding;
using orrin::String;

// Copies by length rather than up to the first NUL, so any zero byte inside a result is compared
// too.
std::string bytesOf(const String& s) { return std::string(s.c_str(), s.length()); }

TEST(StringTranscode, ConvertsThroughTheProcessRegistry)
{
    const String utf8("A\xE3\x81\x82\xC3\xA9");
    EXPECT_EQ(bytesOf(utf8.transcode(CharCoding::CES::UTF_8, CharCoding::CES::EUC_JP)), "A\xA4\xA2\xA1\xA9");
    EXPECT_EQ(bytesOf(utf8.transcode(CharCoding::CES::UTF_8N, CharCoding::CES::SHIFT_JIS)), "A\x82\xA0\x81\x48");
    EXPECT_EQ(bytesOf(String("\xA4\xA2").transcode(CharCoding::CES::EUC_JP, CharCoding::CES::UTF_8N)),
              "\xE3\x81\x82");
    // Source and target are the same set here: a lone 0xFF byte, which is not valid UTF-8, comes
    // back unchanged.
    EXPECT_EQ(bytesOf(String("\xFF").transcode(CharCoding::CES::UTF_8, CharCoding::CES::UTF_8)), "\xFF");
    String secret("A");
    secret.setSecure(true);
    // The transcoded String keeps the secure mark of its source.
    EXPECT_TRUE(secret.transcode(CharCoding::CES::UTF_8, CharCoding::CES::UTF_16BE).isSecure());
    try {
        utf8.transcode(CharCoding::CES::UTF_8, CharCoding::CES::UTF_32);
        // Reached only if transcode returns instead of throwing.
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        EXPECT_STREQ(e.what(), "Character code set convertion is unavailable. CES[8(UTF_8)] -> CES[13(UTF_32)].");
    }
}

} // namespace
