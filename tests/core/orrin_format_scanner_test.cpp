/*
 * Tests the scanf-style scanner. Cscanf::sscanf takes a text, a format and pointers to store into.
 * It returns the position just past the consumed text, or nullptr when a literal or conversion
 * fails. The cases cover fixed and exact widths, sized string copies, character sets that capture
 * cstring spans, integer ranges per size modifier, character conversions, literals and null
 * inputs, and a randomized comparison with the C library's sscanf. The last test calls Sxscanf's
 * table through a va_listx to fill String fields.
 */
#include "orrin_cscanf.h"
#include "orrin_format_scanner.h"
#include "orrin_string.h"
#include "orrin_sxscanf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using namespace orrin;

TEST(FormatScannerTest, MacAddressAndFixedWidthFields)
{
    const char* text = "0a:1B";
    uint32_t a = 0, b = 0;
    // "%02x" reads up to two hex digits per field, so "0a" gives 10 and "1B" gives 27, and the
    // result is text+5, just past the last digit.
    EXPECT_EQ(Cscanf::sscanf(text, "%02x:%02x", &a, &b), text + 5);
    EXPECT_EQ(a, 10u);
    EXPECT_EQ(b, 27u);
    // The ':' in the format is a literal that must match, so the '-' in the text fails the whole
    // scan.
    EXPECT_EQ(Cscanf::sscanf("0a-1B", "%02x:%02x", &a, &b), nullptr);

    uint32_t mac[6];
    const char* m = "00:1b:2C:ff:0e:9A";
    // Six two-digit fields and five colons span 17 characters, so the end is m+17; hex digits are
    // accepted in either case.
    EXPECT_EQ(Cscanf::sscanf(m, "%02x:%02x:%02x:%02x:%02x:%02x", &mac[0], &mac[1], &mac[2], &mac[3], &mac[4],
                             &mac[5]),
              m + 17);
    EXPECT_EQ(mac[2], 0x2Cu);
    EXPECT_EQ(mac[5], 0x9Au);

    uint32_t year = 0, month = 0;
    const char* date = "202401";
    // "%-4D" demands exactly four digits, so "2024" fills year and "01" fills month with 1.
    EXPECT_EQ(Cscanf::sscanf(date, "%-4D%-2D", &year, &month), date + 6);
    EXPECT_EQ(year, 2024u);
    EXPECT_EQ(month, 1u);
    // "20241" leaves only one digit for the exact two-digit month, so the scan fails.
    EXPECT_EQ(Cscanf::sscanf("20241", "%-4D%-2D", &year, &month), nullptr);
    EXPECT_EQ(Cscanf::sscanf("2024", "%-D", &year), nullptr); // '-' needs a width
    // An exact width fails when the number stops earlier.
    EXPECT_EQ(Cscanf::sscanf("2x24", "%-4D", &year), nullptr);
}

TEST(FormatScannerTest, StringsReadToTheEndOfTheirFieldAndRespectTheDestinationSize)
{
    char buf[16];
    const char* text = "a b c";
    // Without a width, %s reads to the end of the text, spaces included; the destination size
    // follows the pointer as a uint32_t.
    EXPECT_EQ(Cscanf::sscanf(text, "%s", buf, uint32_t{sizeof buf}), text + 5);
    EXPECT_STREQ(buf, "a b c");
    // "%3s" stops after three characters and leaves "def" to the second %s, which writes into the
    // upper half of the same buffer with its own size of 8.
    EXPECT_EQ(Cscanf::sscanf("abcdef", "%3s%s", buf, uint32_t{sizeof buf}, buf + 8, uint32_t{8}) != nullptr, true);
    EXPECT_STREQ(buf, "abc");
    EXPECT_STREQ(buf + 8, "def");
    // A field longer than the destination fails instead of overrunning it.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Four characters plus the terminator need five bytes, one more than small holds, so the scan
    // fails with small[0] untouched.
    EXPECT_EQ(Cscanf::sscanf("abcd", "%s", small, uint32_t{sizeof small}), nullptr);
    EXPECT_EQ(small[0], 'x');
    EXPECT_NE(Cscanf::sscanf("abc", "%s", small, uint32_t{sizeof small}), nullptr);
    EXPECT_STREQ(small, "abc");
    // A destination size of zero leaves no room even for the terminator.
    EXPECT_EQ(Cscanf::sscanf("abc", "%s", small, uint32_t{0}), nullptr);
    // A null destination stores nothing but still consumes.
    const char* t = "skip";
    EXPECT_EQ(Cscanf::sscanf(t, "%s", static_cast<char*>(nullptr), uint32_t{0}), t + 4);
    // The '*' form takes no arguments and consumes the same four characters.
    EXPECT_EQ(Cscanf::sscanf(t, "%*s"), t + 4);
}

TEST(FormatScannerTest, SetsAndSpans)
{
    cstring span;
    const char* text = "abc123";
    // A set followed by 'a' stores a cstring span that points into the text; "[a-z]" stops at '1',
    // so the span is "abc" and the end is text+3.
    EXPECT_EQ(Cscanf::sscanf(text, "%[a-z]a", &span), text + 3);
    EXPECT_EQ(std::string(span.data, span.length), "abc");
    uint32_t port = 0;
    const char* hp = "host:80";
    // "[^:]" takes everything before the colon, the literal ':' is matched, and %u reads 80 up to
    // hp+7.
    EXPECT_EQ(Cscanf::sscanf(hp, "%[^:]a:%u", &span, &port), hp + 7);
    EXPECT_EQ(std::string(span.data, span.length), "host");
    EXPECT_EQ(port, 80u);

    struct Case {
        const char* fmt;
        const char* text;
        const char* field;
    };
    // Escapes such as \d, \w and \s name classes and their uppercase forms negate them; the spans
    // fix what each class holds, for example \w stops at '_' in "ab_9". An escaped ']' or '-' and
    // a trailing '-' are literal members. A reversed range and an empty set succeed with an empty
    // span, "[^]" takes everything, and a width caps the span.
    const Case cases[] = {
        {"%[\\d]a", "123abc", "123"},       {"%[\\w]a", "ab_9", "ab"},        {"%[\\s]a", " \t\r\n\v\fx", " \t\r\n\v\f"},
        {"%[\\D]a", "ab1", "ab"},           {"%[\\W]a", "-+a", "-+"},         {"%[\\S]a", "ab c", "ab"},
        {"%[\\]\\-]a", "]-]x", "]-]"},      {"%[a-]a", "a-a-b", "a-a-"},      {"%[z-a]a", "abc", ""},
        {"%[]a", "abc", ""},                {"%[^]a", "abc", "abc"},          {"%2[a-z]a", "abc", "ab"},
        {"%[^\\d]a", "ab1", "ab"},          {"%a", "anything", "anything"},   {"%3a", "anything", "any"},
    };
    for (const Case& c : cases) {
        // The field starts as "?" so that a conversion which stored nothing shows up in the
        // comparison instead of passing as empty.
        cstring field{"?", 1};
        const char* end = Cscanf::sscanf(c.text, c.fmt, &field);
        ASSERT_NE(end, nullptr) << c.fmt;
        EXPECT_EQ(std::string(field.data, field.length), c.field) << c.fmt;
    }
    // A set without its closing ']' makes the format fail.
    EXPECT_EQ(Cscanf::sscanf("abc", "%[abc", &span), nullptr);
    // This cstring covers only "a:b", so the second span, read by plain %a to the end of that
    // length, is "b" and the end is in.data+3.
    cstring in("a:b:c", 3);
    EXPECT_EQ(Cscanf::sscanf(in, "%[^:]a:%a", &span, &span), in.data + 3);
    EXPECT_EQ(std::string(span.data, span.length), "b");
}

TEST(FormatScannerTest, NumbersAndRanges)
{
    int32_t i = 0;
    int16_t h = 0;
    int64_t ll = 0;
    uint32_t u = 0;
    uint16_t uh = 0;
    uint64_t ull = 0;
    EXPECT_NE(Cscanf::sscanf("-12", "%d", &i), nullptr);
    EXPECT_EQ(i, -12);
    // %hd limits the value to the int16_t range, so 40000 fails while -32768 fits.
    EXPECT_EQ(Cscanf::sscanf("40000", "%hd", &h), nullptr);
    EXPECT_NE(Cscanf::sscanf("-32768", "%hd", &h), nullptr);
    EXPECT_EQ(h, -32768);
    // Unsigned conversions reject a minus sign but accept a plus.
    EXPECT_EQ(Cscanf::sscanf("-1", "%u", &u), nullptr);
    EXPECT_NE(Cscanf::sscanf("+7", "%u", &u), nullptr);
    EXPECT_EQ(u, 7u);
    // %i chooses the base from the prefix: "0x" or "0X" gives 16, a leading 0 gives 8, and
    // anything else gives 10. So "017" is 15 and "-0X10" is -16.
    EXPECT_NE(Cscanf::sscanf("0x1f", "%i", &i), nullptr);
    EXPECT_EQ(i, 31);
    EXPECT_NE(Cscanf::sscanf("017", "%i", &i), nullptr);
    EXPECT_EQ(i, 15);
    EXPECT_NE(Cscanf::sscanf("0", "%i", &i), nullptr);
    EXPECT_EQ(i, 0);
    EXPECT_NE(Cscanf::sscanf("-0X10", "%i", &i), nullptr);
    EXPECT_EQ(i, -16);
    // A hex prefix with no digit after it fails instead of reading the 0.
    EXPECT_EQ(Cscanf::sscanf("0x", "%i", &i), nullptr);
    EXPECT_NE(Cscanf::sscanf("2147483647", "%d", &i), nullptr);
    // 2147483647 is the int32_t maximum, and one more overflows and fails.
    EXPECT_EQ(Cscanf::sscanf("2147483648", "%d", &i), nullptr);
    EXPECT_NE(Cscanf::sscanf("-2147483648", "%ld", &i), nullptr);
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(Cscanf::sscanf("4294967296", "%u", &u), nullptr);
    EXPECT_NE(Cscanf::sscanf("65535", "%hu", &uh), nullptr);
    EXPECT_EQ(uh, 65535);
    // D is unsigned decimal like u, and 65536 is one past the uint16_t maximum.
    EXPECT_EQ(Cscanf::sscanf("65536", "%hD", &uh), nullptr);
    EXPECT_NE(Cscanf::sscanf("-9223372036854775808", "%lld", &ll), nullptr);
    EXPECT_EQ(ll, INT64_MIN);
    // Both 64-bit limits are checked from each side: one past INT64_MAX fails, and so does one
    // past UINT64_MAX.
    EXPECT_EQ(Cscanf::sscanf("9223372036854775808", "%lld", &ll), nullptr);
    EXPECT_NE(Cscanf::sscanf("18446744073709551615", "%llu", &ull), nullptr);
    EXPECT_EQ(ull, UINT64_MAX);
    EXPECT_EQ(Cscanf::sscanf("18446744073709551616", "%llu", &ull), nullptr);
    EXPECT_NE(Cscanf::sscanf("FFFFffff", "%X", &u), nullptr);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_NE(Cscanf::sscanf("777", "%O", &u), nullptr);
    EXPECT_EQ(u, 0777u);
    // A sign without digits fails, and so does a non-digit.
    EXPECT_EQ(Cscanf::sscanf("+", "%d", &i), nullptr);
    EXPECT_EQ(Cscanf::sscanf("x", "%d", &i), nullptr);
    // A width must fit in 31 bits.
    EXPECT_NE(Cscanf::sscanf("12", "%2147483647d", &i), nullptr);
    EXPECT_EQ(i, 12);
    // 2147483647 is the largest width that fits in 31 bits; one more makes the format itself
    // invalid.
    EXPECT_EQ(Cscanf::sscanf("12", "%2147483648d", &i), nullptr);
    // A set limits the characters of a number.
    EXPECT_NE(Cscanf::sscanf("123", "%[1-2]u", &u), nullptr);
    EXPECT_EQ(u, 12u);
}

TEST(FormatScannerTest, CharactersSkipsLiteralsAndEnds)
{
    char c = 0;
    int16_t c16 = 0;
    int32_t c32 = 0;
    int64_t c64 = 0;
    const char* text = "\xff\xfe\x41z";
    // %c stores into char, %hc into int16_t, %lc into int32_t and %llc into int64_t. The byte is
    // sign-extended, so 0xfe read by %hc becomes -2.
    EXPECT_EQ(Cscanf::sscanf(text, "%c%hc%lc%llc", &c, &c16, &c32, &c64), text + 4);
    EXPECT_EQ(c, '\xff');
    EXPECT_EQ(c16, -2);
    EXPECT_EQ(c32, 0x41);
    EXPECT_EQ(c64, 'z');
    // A set before c limits which character may be taken, and 'a' is not in [b].
    EXPECT_EQ(Cscanf::sscanf("a", "%[b]c", &c), nullptr);
    EXPECT_EQ(Cscanf::sscanf("", "%c", &c), nullptr);
    const char* n = "42x";
    // "%*d" consumes "42" and stops at 'x'; adding "%*c" consumes the 'x' too.
    EXPECT_EQ(Cscanf::sscanf(n, "%*d"), n + 2);
    EXPECT_EQ(Cscanf::sscanf(n, "%*d%*c"), n + 3);
    const char* pct = "%q";
    // "%%" matches a literal percent sign. A lone '%' at the end of the format matches nothing, so
    // the scan ends after the first character.
    EXPECT_EQ(Cscanf::sscanf(pct, "%%q"), pct + 2);
    EXPECT_EQ(Cscanf::sscanf(pct, "%%%"), pct + 1);
    EXPECT_EQ(Cscanf::sscanf("ab", "abc"), nullptr);
    EXPECT_EQ(Cscanf::sscanf("ab", "a%d", &c32), nullptr);
    // Text exhausted while the format goes on.
    EXPECT_EQ(Cscanf::sscanf("12", "%dx", &c32), nullptr);
    // Another character after '%' matches itself.
    const char* q = "!x";
    EXPECT_EQ(Cscanf::sscanf(q, "%!x"), q + 2);
    // A null text or format counts as empty.
    const char* empty = Cscanf::sscanf(static_cast<const char*>(nullptr), "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, '\0');
    const char* some = "some";
    // A null format consumes nothing and returns the text's start, while a null text with a
    // literal still pending fails.
    EXPECT_EQ(Cscanf::sscanf(some, static_cast<const char*>(nullptr)), some);
    EXPECT_EQ(Cscanf::sscanf(static_cast<const char*>(nullptr), "x"), nullptr);
    // What was stored before a failing conversion stays stored.
    uint32_t first = 0, second = 0;
    // The first %u stores 5 before the second fails on 'x'.
    EXPECT_EQ(Cscanf::sscanf("5:x", "%u:%u", &first, &second), nullptr);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(Cscanf::getScanfTable(), &Cscanf::c_scanf);
    va_listx* none = nullptr;
    // Called directly with no va_listx, scanx fails a format that has a conversion.
    EXPECT_EQ(Cscanf::c_scanf.scanx("1", nullptr, "%d", nullptr, none), nullptr);
}

// The numeric conversions the C library shares, compared with glibc's sscanf
// over random numbers, signs, widths and tails.
TEST(FormatScannerTest, AgreesWithGlibcSscanf)
{
    // A fixed seed draws the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    const char* tails[] = {"", "z", ":", "9", "f", "-"};
    struct Letter {
        char ours;
        char theirs;
        int base;
        bool isSigned;
    };
    // Each entry pairs this engine's letter with the C library letter that should read the same
    // text, along with the base and whether a minus may be generated. D, X and O map to u, x and o
    // and never get a minus.
    const Letter letters[] = {{'d', 'd', 10, true},  {'u', 'u', 10, false}, {'D', 'u', 10, false},
                              {'x', 'x', 16, true},  {'X', 'x', 16, false}, {'o', 'o', 8, true},
                              {'O', 'o', 8, false}, {'i', 'i', 0, true}};
    const char digitChars[] = "0123456789abcdefABCDEF";
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        const Letter& l = letters[rng() % (sizeof letters / sizeof letters[0])];
        std::string text;
        // 0 adds no sign, 1 adds a plus, and 2 adds a minus only for signed letters.
        uint32_t signPick = rng() % 3;
        if (signPick == 1)
            text += '+';
        if (signPick == 2 && l.isSigned)
            text += '-';
        int base = l.base;
        // For %i a base is drawn and its prefix written: a leading 0 for octal, 0x or 0X for
        // hexadecimal.
        if (base == 0) {
            uint32_t kind = rng() % 3;
            base = kind == 0 ? 10 : kind == 1 ? 8 : 16;
            if (base == 8)
                text += '0';
            if (base == 16)
                text += (rng() & 1) ? "0x" : "0X";
        }
        // One digit less than fits in 31 bits: a tail may add one more.
        int maxDigits = base == 16 ? 6 : base == 8 ? 9 : 8;
        // With one tail digit added, hex reaches 7 digits (28 bits), octal 10 digits (30 bits) and
        // decimal 9 digits (below 2^31), so no value overflows int32_t.
        int count = 1 + static_cast<int>(rng() % static_cast<uint32_t>(maxDigits));
        for (int i = 0; i < count; ++i) {
            // Base 16 indexes all 22 characters, both cases of a-f; bases 8 and 10 take only their
            // first base digits.
            char ch = digitChars[rng() % (base == 16 ? 22 : static_cast<uint32_t>(base))];
            // A leading 0 would switch decimal %i text to octal, so it becomes 1.
            if (i == 0 && base == 10 && l.ours == 'i' && ch == '0')
                ch = '1';
            text += ch;
        }
        text += tails[rng() % (sizeof tails / sizeof tails[0])];
        // Widths are left out for %i, whose prefix glibc treats differently when
        // a width cuts it.
        int width = l.ours == 'i' ? 0 : static_cast<int>(rng() % 14);
        std::string w = width == 0 ? "" : std::to_string(width);
        std::string ourFmt = "%" + w + l.ours;
        // "%n" makes the library report how many characters it consumed, which is compared with
        // the returned end pointer.
        std::string theirFmt = "%" + w + l.theirs + "%n";
        int32_t ours = -99;
        int32_t theirs = -99;
        int consumed = -1;
        const char* end = Cscanf::sscanf(text.c_str(), ourFmt.c_str(), &ours);
        int matched = sscanf(text.c_str(), theirFmt.c_str(), &theirs, &consumed);
        // Both sides must agree on success; on success the value and the consumed length must
        // match too.
        ASSERT_EQ(end != nullptr, matched == 1) << ourFmt << " on " << text;
        if (end != nullptr) {
            ASSERT_EQ(ours, theirs) << ourFmt << " on " << text;
            ASSERT_EQ(end - text.c_str(), consumed) << ourFmt << " on " << text;
        }
        ++compared;
    }
    // Sets are compared with the library's %[ over every set, text and width from 0 to 4. The
    // library copies into theirs while the engine stores a span.
    const char* sets[] = {"a-z", "^:", "0-9a-f", "^ ", "abc-", "^a-c"};
    const char* texts[] = {"hello:world", "abc-def 12", "0f9ag", "  x", "zzz", "a:b c"};
    for (const char* set : sets) {
        for (const char* text : texts) {
            for (int width = 0; width < 5; ++width) {
                std::string w = width == 0 ? "" : std::to_string(width);
                cstring span;
                std::string ourFmt = "%" + w + "[" + set + "]a";
                const char* end = Cscanf::sscanf(text, ourFmt.c_str(), &span);
                char theirs[64] = "";
                int consumed = 0;
                std::string theirFmt = "%" + w + "[" + set + "]%n";
                int matched = sscanf(text, theirFmt.c_str(), theirs, &consumed);
                ASSERT_NE(end, nullptr) << ourFmt;
                // glibc fails an empty field; the engine accepts it.
                if (span.length == 0) {
                    EXPECT_NE(matched, 1) << ourFmt << " on " << text;
                    continue;
                }
                ASSERT_EQ(matched, 1) << ourFmt << " on " << text;
                EXPECT_EQ(std::string(span.data, span.length), theirs) << ourFmt << " on " << text;
                // Every text begins at the span's start, so the span length stands in for %n.
                EXPECT_EQ(static_cast<int>(span.length), consumed);
                ++compared;
            }
        }
    }
    // The 20000 numeric rounds plus at least one nonempty set case must have been compared.
    EXPECT_GT(compared, 20000);
}

namespace {
// Wraps its variadic arguments in a va_listx, runs Sxscanf's scanx over them and returns the end
// pointer.
const char* scanStrings(const char* text, const char* fmt, ...)
{
    va_listx args;
    va_start(args.ap, fmt);
    const char* end = Sxscanf::c_scanf.scanx(text, nullptr, fmt, nullptr, &args);
    va_end(args.ap);
    return end;
}
} // namespace

TEST(FormatScannerTest, StringTableAssignsFields)
{
    String key, value;
    const char* text = "name=some value";
    // %S assigns to a String. "[^=]S" stops before '=', and the plain %S takes the rest, space
    // included, ending at text+15.
    EXPECT_EQ(scanStrings(text, "%[^=]S=%S", &key, &value), text + 15);
    EXPECT_TRUE(key.equals("name"));
    EXPECT_TRUE(value.equals("some value"));
    // As with %-4D, a '-' width is exact, so "%-3S" fails on two characters.
    EXPECT_EQ(scanStrings("ab", "%-3S", &key), nullptr);
    EXPECT_NE(scanStrings("abc", "%*S"), nullptr);
}
