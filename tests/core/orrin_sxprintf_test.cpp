/*
 * Tests Sxprintf, which formats printf-style text by appending it to an existing String and
 * returns the number of bytes it added. Besides the standard conversions it checks the extra ones:
 * %S for a String pointer, %a for a cstring, %r for raw text, %V for a nested format that reads
 * from the caller's argument list, and %t for UTF-8 text written as EUC-JP. It also covers long
 * output, a null format and the shared handler table.
 */
#include "orrin_cstring.h"
#include "orrin_exception.h"
#include "orrin_string.h"
#include "orrin_sxprintf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace orrin;

TEST(SxprintfTest, AppendsAndCountsWhatItAppended)
{
    String s("head:");
    // 13 counts only the appended "-7|   ab|0xff", not the "head:" already in place.
    EXPECT_EQ(Sxprintf::printf(s, "%d|%5s|%#x", -7, "ab", 255), 13u);
    EXPECT_EQ(std::string(s.c_str(), s.length()), "head:-7|   ab|0xff");
    EXPECT_EQ(Sxprintf::printf(s, ""), 0u);
    // 5 + 13 = 18: the empty format added nothing.
    EXPECT_EQ(s.length(), 18u);
}

TEST(SxprintfTest, StringsSpansAndRawText)
{
    // The 6-byte String holds a zero byte, which %S copies whole; %.2S keeps only its first two
    // bytes.
    String inner("in\0ner", 6);
    // The cstring spans only the first four bytes, so %a prints "span".
    cstring span("spanned", 4);
    String s;
    Sxprintf::printf(s, "[%S][%.2S][%a][%r]", &inner, &inner, &span, "raw");
    EXPECT_EQ(std::string(s.c_str(), s.length()), std::string("[in\0ner][in][span][raw]", 23));
}

TEST(SxprintfTest, LongOutputCrossesManyReservations)
{
    // Each round appends more than 3700 bytes, so the String's storage has to grow many times
    // during formatting.
    std::string big(3000, 'q');
    String s("x");
    std::string expected = "x";
    uint32_t total = 0;
    for (int i = 0; i < 20; ++i) {
        total += Sxprintf::printf(s, "%d:%s;%-700d|", i, big.c_str(), i);
        char tail[800];
        snprintf(tail, sizeof tail, "%-700d|", i);
        expected += std::to_string(i) + ":" + big + ";" + tail;
    }
    // The returned counts leave out the "x" that was there before.
    EXPECT_EQ(total, expected.size() - 1);
    ASSERT_EQ(s.length(), expected.size());
    EXPECT_EQ(std::string(s.c_str(), s.length()), expected);
    // The buffer still ends in a NUL after the last append.
    EXPECT_EQ(s.c_str()[s.length()], '\0');
}

TEST(SxprintfTest, NullFormatRaisesMissingArgument)
{
    String s;
    try {
        Sxprintf::printf(s, nullptr);
        FAIL() << "no exception";
    } catch (const exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

TEST(SxprintfTest, NestedFormatTakesACallersList)
{
    struct Wrap {
        static String run(const char* fmt, ...)
        {
            va_list args;
            va_start(args, fmt);
            String s;
            // printv reads from the list handed in; va_start and va_end stay with the function
            // that owns the list.
            Sxprintf::printv(s, fmt, args);
            va_end(args);
            return s;
        }
    };
    // %V takes the next argument as a format and goes on reading that format's arguments from the
    // same list.
    String s = Wrap::run("<%V>", "%S=%u", &static_cast<const String&>(String("k")), 3u);
    EXPECT_EQ(std::string(s.c_str(), s.length()), "<k=3>");
    // getPrintfTable returns the c_printf table itself, not a copy.
    EXPECT_EQ(&Sxprintf::getPrintfTable(), &Sxprintf::c_printf);
    EXPECT_TRUE(Sxprintf::c_printf.hasHandler('t'));
    EXPECT_TRUE(Sxprintf::c_printf.hasHandler('S'));
}

// %t prints UTF-8 text as EUC-JP, counting characters for the precision.
TEST(SxprintfTest, TextInEucJp)
{
    struct Case {
        const char* format;
        const char* text;
        std::string bytes;
    } cases[] = {
        {"%t", "A\xE3\x81\x82", "A\xA4\xA2"},
        {"%.1t", "A\xE3\x81\x82", "A"},
        {"%.0t", "A", ""},
        {"%t", "", ""},
        {"[%5t]", "\xEF\xBD\xB1", "[\x8E\xB1]"},
        // No code, a malformed byte, and a character above U+FFFF (never
        // that of its low 16 bits, U+3042 here) print the full-width '?'.
        {"%t", "\xC3\xA9\x80\xF0\x93\x81\x82", "\xA1\xA9\xA1\xA9\xA1\xA9"},
        {"%t", nullptr, "(null)"},
    };
    for (const Case& c : cases) {
        String s;
        // Each case passes its text as the only argument; a null pointer prints "(null)" rather
        // than failing.
        Sxprintf::printf(s, c.format, c.text);
        EXPECT_EQ(std::string(s.c_str(), s.length()), c.bytes) << c.format;
    }
}
