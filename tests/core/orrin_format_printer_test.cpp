/*
 * Tests the format engine behind Cprintf by formatting into fixed buffers and comparing the output
 * with expected text and with glibc's snprintf. The format helper runs Cprintf::fpprintv and takes
 * its returned count as the length, so results never depend on a terminating zero. wformat drives
 * the wide-character FormatPrinter directly through an OutputContext whose flush callback, wflush,
 * copies into a local buffer. The tests pin down where the engine departs from C: unknown letters
 * are copied, unfinished specifications are dropped, zero padding goes outside the sign and
 * prefix, and Q marks 64-bit values. They also cover %a, %V and %v, which take a cstring and
 * nested formats.
 */
#include "orrin_cprintf.h"
#include "orrin_cstring.h"
#include "orrin_format_printer.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using namespace orrin;

namespace {

std::string format(const char* fmt, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, fmt);
    uint32_t n = Cprintf::fpprintv(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return std::string(buffer, n);
}

// Output of the wide table through a fixed buffer of wchar_t.
bool wflush(FormatPrinter<wchar_t>::OutputContext* ctx, const wchar_t* data, uint32_t len)
{
    // Copies as many characters as the buffer still holds and returns true only while room is left
    // after the copy, so 3 characters into room for 3 returns false.
    auto room = static_cast<uint32_t>(ctx->end - ctx->current);
    uint32_t n = len < room ? len : room;
    for (uint32_t i = 0; i < n; ++i)
        *ctx->current++ = data[i];
    return room > n;
}

const FormatPrinter<wchar_t> WIDE_BASE(nullptr);

std::wstring wformat(const wchar_t* fmt, ...)
{
    wchar_t buffer[256];
    // current starts at buffer and end lies 256 characters on; the result is the span current
    // advanced over, so output beyond the buffer is lost instead of written past it.
    FormatPrinter<wchar_t>::OutputContext ctx{buffer, buffer, buffer + 256, 0, nullptr, &wflush};
    va_listx args;
    va_start(args.ap, fmt);
    WIDE_BASE.printx(&ctx, fmt, nullptr, &args);
    va_end(args.ap);
    return std::wstring(buffer, ctx.current);
}

} // namespace

TEST(FormatPrinterTest, InterpreterCopiesUnknownLettersAndDropsIncompleteSpecifications)
{
    // Worked: "%5%" prints one percent and ignores its width; "end%" and "end%-08" end in an
    // unfinished specification, which is dropped; "%i" is an unknown letter, copied without using
    // the 5.
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%5%"), "%");
    EXPECT_EQ(format("end%"), "end");
    EXPECT_EQ(format("end%-08"), "end");
    EXPECT_EQ(format("%i", 5), "i");
    // A space is not a flag here: it is copied as an unknown letter, and "d" follows as plain
    // text.
    EXPECT_EQ(format("% d", 5), " d");
    // Unknown letters take no argument, so the 7 still reaches %d.
    EXPECT_EQ(format("%f|%d", 7), "f|7");
}

TEST(FormatPrinterTest, NumbersSignsPrefixesAndPadding)
{
    struct Case {
        const char* fmt;
        int value;
        const char* expected;
    };
    // Departures from C: '+' also signs unsigned values, zero padding sits before the sign
    // ("00-42"), '-' with '0' pads zeros on the right, precision is ignored for integers, l, h and
    // z change nothing (65536 stays whole under %hu), and %c prints only the low byte and ignores
    // width.
    const Case cases[] = {
        {"%d", -42, "-42"},      {"%+d", 7, "+7"},         {"%+u", 7, "+7"},        {"%5d", -42, "  -42"},
        {"%05d", -42, "00-42"},  {"%-5d", 42, "42   "},    {"%-05d", 42, "42000"},  {"%-05u", 42, "42000"},
        {"%x", 255, "ff"},       {"%X", 255, "FF"},        {"%#x", 255, "0xff"},    {"%#X", 255, "0XFF"},
        {"%#x", 0, "0"},         {"%#o", 8, "010"},        {"%+#x", 255, "+0xff"},  {"%o", 0, "0"},
        {"%u", -1, "4294967295"}, {"%x", -1, "ffffffff"},  {"%d", INT_MIN, "-2147483648"},
        {"%.3d", 5, "5"},        {"%lu", 65536, "65536"},  {"%hu", 65536, "65536"}, {"%zu", 65536, "65536"},
        {"%c", 'A' + 256, "A"},  {"%5c", 'x', "x"},        {"%-5c", 'x', "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.fmt, c.value), c.expected) << c.fmt;
}

TEST(FormatPrinterTest, SixtyFourBitValuesAndPointers)
{
    EXPECT_EQ(format("%Qu", UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(format("%Qd", INT64_MIN), "-9223372036854775808");
    // The 5 after the 64-bit value is still found, so Q consumed exactly one 64-bit slot.
    EXPECT_EQ(format("%Qx|%d", uint64_t{0x123456789abcdef0}, 5), "123456789abcdef0|5");
    // A pointer takes a full 64-bit slot: the argument after it is still found.
    void* p = reinterpret_cast<void*>(uintptr_t{0xfedcba9876543210});
    EXPECT_EQ(format("%p|%d", p, 9), "fedcba9876543210|9");
    // %p prints hex digits with no prefix unless '#' is given; a null pointer prints "0" even with
    // '#', and '+' adds a sign.
    EXPECT_EQ(format("%#p", p), "0xfedcba9876543210");
    EXPECT_EQ(format("%#p|%+p", nullptr, reinterpret_cast<void*>(0x10)), "0|+10");
    EXPECT_EQ(format("%20p", p), "    fedcba9876543210");
}

TEST(FormatPrinterTest, TextPrecisionWidthAndNull)
{
    // Precision cuts text and width pads it; '0' pads text with zeros too, and "%3.0s" prints no
    // characters yet still pads to 3.
    EXPECT_EQ(format("%.3s", "abcdef"), "abc");
    EXPECT_EQ(format("%5s", "ab"), "   ab");
    EXPECT_EQ(format("%05s", "ab"), "000ab");
    EXPECT_EQ(format("%-4s|", "ab"), "ab  |");
    EXPECT_EQ(format("%3.0s|", "ab"), "   |");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(format("%.*s", 2, "abcdef"), "ab");
    // A negative width from '*' does not mean left alignment: 42 prints with no padding, while a
    // negative precision from '*' means no limit.
    EXPECT_EQ(format("%*d|", -5, 42), "42|");
    EXPECT_EQ(format("%*d|", 5, 42), "   42|");
    EXPECT_EQ(format("%.*s|", -1, "abc"), "abc|");
    cstring span("abcdef", 4);
    // %a takes a pointer to a cstring and prints the 4 bytes its span covers, not up to the zero
    // of "abcdef"; precision cuts it but width has no effect.
    EXPECT_EQ(format("[%a][%.2a][%10a]", &span, &span, &span), "[abcd][ab][abcd]");
}

TEST(FormatPrinterTest, NestedFormatsShareOrTakeTheirArguments)
{
    // %V takes a format and reads its arguments from the same list, so "k" and 3 go inside and 9
    // to the outer %d; width on %V is ignored and a null format prints "(null)".
    EXPECT_EQ(format("[%V] %d", "%s=%u", "k", 3, 9), "[k=3] 9");
    EXPECT_EQ(format("[%V]", static_cast<const char*>(nullptr)), "[(null)]");
    EXPECT_EQ(format("[%5V]", "%d", 1), "[1]");

    struct Nested {
        static std::string run(const char* inner, ...)
        {
            va_list list;
            va_start(list, inner);
            // %v takes a format and a va_listx pointer and reads the inner arguments from that
            // list, so 77 is still the next outer argument.
            std::string s = format("<%v|%d>", inner, va_listx::of(&list), 77);
            va_end(list);
            return s;
        }
    };
    EXPECT_EQ(Nested::run("%s:%Qd", "x", int64_t{-5}), "<x:-5|77>");
    // A null list pointer fails the nested format and so the whole call.
    EXPECT_EQ(format("a%vb", "%d", static_cast<va_listx*>(nullptr)), "a");
}

TEST(FormatPrinterTest, OverlongWidthEndsTheFormatting)
{
    // A width or precision too large to read ends the whole call, keeping only the text before it.
    EXPECT_EQ(format("x%99999999999dy", 1), "x");
    EXPECT_EQ(format("x%.99999999999sy", "a"), "x");
}

TEST(FormatPrinterTest, WideTable)
{
    EXPECT_EQ(wformat(L"%d|%5s|%c|%#X", -3, L"ab", 'z', 0xbeef), L"-3|   ab|z|0XBEEF");
    EXPECT_EQ(wformat(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
    // An unknown wide letter is copied as it stands, without using the 4.
    EXPECT_EQ(wformat(L"%\x263a%d", 4), L"\x263a" L"4");
}

// The conversions the C library shares with the engine, compared with glibc's
// snprintf over every combination of flags, widths and values where the two
// define the same output.
TEST(FormatPrinterTest, AgreesWithGlibcSnprintf)
{
    const int64_t values[] = {0, 1, -1, 7, -42, 255, 4096, 65535, 65536, 123456789, INT32_MAX, INT32_MIN,
                              int64_t{UINT32_MAX}, int64_t{1} << 40, INT64_MAX, INT64_MIN, -1000000007};
    const char* widths[] = {"", "1", "2", "5", "11", "24"};
    const char* flagSets[] = {"", "-", "+", "#", "0", "-#", "+#"};
    const char letters[] = {'d', 'u', 'x', 'X', 'o'};
    char ours[256];
    char theirs[256];
    int compared = 0;
    for (char letter : letters) {
        for (const char* flags : flagSets) {
            std::string f(flags);
            bool sign = f.find('+') != std::string::npos;
            bool alt = f.find('#') != std::string::npos;
            bool zero = f.find('0') != std::string::npos;
            // glibc ignores '+' for unsigned and '#' for decimal; the engine does not.
            if ((sign && letter != 'd') || (alt && (letter == 'd' || letter == 'u')))
                continue;
            for (const char* width : widths) {
                for (int64_t v : values) {
                    for (bool wide : {false, true}) {
                        // glibc puts zero padding between sign/prefix and digits, the
                        // engine outside: compare only where there is neither.
                        bool hasPrefixOrSign = (letter == 'd' && (v < 0 || (!wide && static_cast<int32_t>(v) < 0))) ||
                                               (alt && v != 0);
                        if (zero && hasPrefixOrSign)
                            continue;
                        std::string ourFmt = std::string("%") + flags + width + (wide ? "Q" : "") + letter;
                        // The engine's Q and glibc's ll both read one 64-bit value, so each pair
                        // of formats consumes the same argument.
                        std::string cFmt = std::string("%") + flags + width + (wide ? "ll" : "") + letter;
                        uint32_t n;
                        int m;
                        if (wide) {
                            n = Cprintf::fpprintf(ours, sizeof ours, ourFmt.c_str(), v);
                            m = snprintf(theirs, sizeof theirs, cFmt.c_str(), static_cast<long long>(v));
                        } else {
                            n = Cprintf::fpprintf(ours, sizeof ours, ourFmt.c_str(), static_cast<int>(v));
                            m = snprintf(theirs, sizeof theirs, cFmt.c_str(), static_cast<int>(v));
                        }
                        ASSERT_EQ(std::string(ours, n), std::string(theirs, static_cast<size_t>(m)))
                            << ourFmt << " of " << v;
                        ++compared;
                    }
                }
            }
        }
    }
    const char* texts[] = {"", "a", "hello", "hello, world", "0123456789abcdefghij"};
    const char* precisions[] = {"", ".0", ".1", ".3", ".12", ".40"};
    for (const char* text : texts) {
        for (const char* flags : {"", "-"}) {
            for (const char* width : widths) {
                for (const char* precision : precisions) {
                    std::string f = std::string("<%") + flags + width + precision + "s>";
                    uint32_t n = Cprintf::fpprintf(ours, sizeof ours, f.c_str(), text);
                    int m = snprintf(theirs, sizeof theirs, f.c_str(), text);
                    ASSERT_EQ(std::string(ours, n), std::string(theirs, static_cast<size_t>(m))) << f;
                    ++compared;
                }
            }
        }
    }
    // Each %c is followed by a literal percent, checking that output goes on after every byte from
    // 1 to 255.
    for (int c = 1; c < 256; ++c) {
        uint32_t n = Cprintf::fpprintf(ours, sizeof ours, "%c%%", c);
        int m = snprintf(theirs, sizeof theirs, "%c%%", c);
        ASSERT_EQ(std::string(ours, n), std::string(theirs, static_cast<size_t>(m))) << c;
    }
    // The engine needs '#' to match glibc's 0x prefix; null is left out, since glibc prints it as
    // "(nil)".
    for (uintptr_t p : {uintptr_t{1}, uintptr_t{0xdeadbeef}, uintptr_t{0x7ffc12345678}, UINTPTR_MAX}) {
        uint32_t n = Cprintf::fpprintf(ours, sizeof ours, "%#p", reinterpret_cast<void*>(p));
        int m = snprintf(theirs, sizeof theirs, "%p", reinterpret_cast<void*>(p));
        ASSERT_EQ(std::string(ours, n), std::string(theirs, static_cast<size_t>(m)));
    }
    // Guards against the skip rules filtering out most combinations, which would let the loops
    // pass while comparing little.
    EXPECT_GT(compared, 2000);
}
