/*
 * Checks UnicodeUtil's UTF-8 and UTF-16 coding and the wide printf's %t conversion. decode() wraps
 * decodeUtf8 into a value/length pair, so each case compares both the code point and the bytes
 * consumed. Invalid input always yields U+FFFD, and the stated length shows how much was
 * swallowed. Python's codec serves as an independent oracle across the whole scalar range. wformat
 * drives FormatPrinter into a fixed wide buffer whose flush callback refuses more output once the
 * buffer is full.
 */
#include "orrin_unicode_util.h"
#include "orrin_wxprintf.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orrin;

namespace {

struct Decoded {
    uint32_t value;
    uint32_t used;
    bool operator==(const Decoded& o) const { return value == o.value && used == o.used; }
};

std::ostream& operator<<(std::ostream& os, const Decoded& d)
{
    return os << std::hex << d.value << "/" << std::dec << d.used;
}

Decoded decode(const std::string& bytes)
{
    // This preset value shows whether decodeUtf8 writes the output even on empty input, where it
    // must store 0.
    uint32_t value = 0x12345678;
    uint32_t used = UnicodeUtil::decodeUtf8(&value, bytes.data(), bytes.data() + bytes.size());
    return {value, used};
}

bool wflush(FormatPrinter<wchar_t>::OutputContext* ctx, const wchar_t*, uint32_t)
{
    // Returning false once current reaches end stops the printer from running past the 256 units.
    return ctx->current < ctx->end;
}

std::wstring wformat(const wchar_t* fmt, ...)
{
    wchar_t buffer[256];
    FormatPrinter<wchar_t>::OutputContext ctx{buffer, buffer, buffer + 256, 0, nullptr, &wflush};
    va_listx args;
    va_start(args.ap, fmt);
    Wxprintf::c_printf.printx(&ctx, fmt, nullptr, &args);
    va_end(args.ap);
    // The text runs from the buffer start to wherever the printer left current; no terminator is
    // needed.
    return std::wstring(buffer, ctx.current);
}

} // namespace

TEST(UnicodeUtilTest, Utf16Units)
{
    uint32_t second = 7;
    // Characters above U+FFFF return the high unit and store the low unit in *second; single-unit
    // results store 0 there, as the 0x110000 case shows.
    EXPECT_EQ(UnicodeUtil::encodeUtf16(&second, 0x1F600), 0xD83Du);
    EXPECT_EQ(second, 0xDE00u);
    EXPECT_EQ(UnicodeUtil::encodeUtf16(&second, 0x110000), 0xFFFDu);
    EXPECT_EQ(second, 0u);
    // A lone surrogate passes through unchanged rather than becoming U+FFFD.
    EXPECT_EQ(UnicodeUtil::encodeUtf16(&second, 0xD800), 0xD800u);
    EXPECT_EQ(UnicodeUtil::encodeUtf16(&second, 0x41), 0x41u);
    EXPECT_EQ(UnicodeUtil::combineSurrogates(0xD840, 0xDC00), 0x20000u);
    EXPECT_EQ(UnicodeUtil::combineSurrogates(0xD83D, 0xDE00), 0x1F600u);
    // A high unit without a low partner gives U+FFFD, whereas a first unit that is no high
    // surrogate is returned as is.
    EXPECT_EQ(UnicodeUtil::combineSurrogates(0xD800, 0x0041), 0xFFFDu);
    EXPECT_EQ(UnicodeUtil::combineSurrogates(0x0041, 0xDC00), 0x41u);
    EXPECT_TRUE(UnicodeUtil::isHighSurrogate(0xDBFF));
    EXPECT_FALSE(UnicodeUtil::isHighSurrogate(0xDC00));

    const wchar_t pair[] = {0xD83D, 0xDE00, 0xD800, 0x41, 0xDC00};
    uint32_t value;
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, pair, pair + 5), 2u);
    EXPECT_EQ(value, 0x1F600u);
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, pair + 2, pair + 5), 1u);
    EXPECT_EQ(value, 0xFFFDu);
    // A lone low surrogate is returned as its own value, not replaced.
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, pair + 4, pair + 5), 1u);
    EXPECT_EQ(value, 0xDC00u);
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, pair, pair + 1), 1u); // pair cut by the end
    EXPECT_EQ(value, 0xFFFDu);
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, pair, pair), 0u);
    EXPECT_EQ(value, 0u);
    const uint32_t wide[] = {0xD840, 0xDC00};
    // The same decoder accepts 32-bit units, so a surrogate pair stored in uint32_t still
    // combines.
    EXPECT_EQ(UnicodeUtil::decodeUtf16(&value, wide, wide + 2), 2u);
    EXPECT_EQ(value, 0x20000u);
}

TEST(UnicodeUtilTest, Utf8LengthsAndUnrestrictedForms)
{
    const uint8_t leads[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xDF, 0xE0, 0xEF, 0xF0, 0xF7, 0xF8, 0xFB, 0xFC, 0xFF};
    // Continuation bytes 0x80..0xBF count as having no trail, and leads up to 0xFF allow as many
    // as five.
    const uint32_t trails[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (size_t i = 0; i < sizeof leads; ++i)
        EXPECT_EQ(UnicodeUtil::countUtf8Trail(leads[i]), trails[i]) << int(leads[i]);

    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    // The encoder writes the old forms up to 31 bits, beyond U+10FFFF and including surrogates.
    // Decoding consumes exactly the n bytes written.
    const Case cases[] = {
        {0x110000, "\xF4\x90\x80\x80"},         {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},     {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"}, {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0xD800, "\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        uint8_t out[6];
        uint32_t n = UnicodeUtil::encodeUtf8(out, c.codePoint);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << std::hex << c.codePoint;
        // Decoding takes the whole sequence but yields no such character.
        EXPECT_EQ(decode(c.bytes), (Decoded{0xFFFD, n})) << std::hex << c.codePoint;
    }
    uint8_t out[6];
    // Only 31 bits are encoded, so even this input needs no more than 6 bytes.
    EXPECT_EQ(UnicodeUtil::encodeUtf8(out, 0x80000041), 6u); // bit 31 is cleared
}

// Malformed input gives U+FFFD and never swallows the character after it.
TEST(UnicodeUtilTest, MalformedUtf8)
{
    struct Case {
        std::string bytes;
        Decoded expected;
    };
    // Two stray continuation bytes are consumed as one error (length 2) and the following "A" is
    // left alone. A sequence cut short consumes only the bytes that belong to it.
    const Case cases[] = {
        {"", {0, 0}},
        {"A", {0x41, 1}},
        {"\x80\x80\x41", {0xFFFD, 2}},
        {"\xBF", {0xFFFD, 1}},
        {"\xE3\x81", {0xFFFD, 2}},    // cut by the end of the range
        {"\xC3", {0xFFFD, 1}},
        {"\xE3\x41\x42", {0xFFFD, 1}}, // cut by a byte that is no continuation
        {"\xF0\x9F\x98", {0xFFFD, 3}},
        {"\xC0\xAF", {0xFFFD, 2}},     // overlong '/'
        {"\xC1\xBF", {0xFFFD, 2}},
        {"\xE0\x80\xAF", {0xFFFD, 3}},
        {"\xF0\x80\x80\xAF", {0xFFFD, 4}},
        {"\xC2\x80", {0x80, 2}},
        {"\xE3\x81\x82", {0x3042, 3}},
        {"\xF0\x9F\x98\x80", {0x1F600, 4}},
        // Well-formed sequences of values that are no characters.
        {"\xED\xA0\x80", {0xFFFD, 3}}, // high surrogate
        {"\xED\xBF\xBF", {0xFFFD, 3}}, // low surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 4}},
        {"\xF8\x88\x80\x80\x80", {0xFFFD, 5}},
        // Their neighbours are characters.
        {"\xED\x9F\xBF", {0xD7FF, 3}},
        {"\xEE\x80\x80", {0xE000, 3}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    uint32_t value;
    EXPECT_EQ(UnicodeUtil::decodeUtf8Terminated(&value, ""), 0u);
    EXPECT_EQ(value, 0u);
    // Decoding stops at the terminating NUL, so a cut sequence consumes just its 2 bytes.
    EXPECT_EQ(UnicodeUtil::decodeUtf8Terminated(&value, "\xE3\x81"), 2u);
    EXPECT_EQ(value, 0xFFFDu);
    EXPECT_EQ(UnicodeUtil::decodeUtf8Terminated(&value, "\xE3\x81\x82z"), 3u);
    EXPECT_EQ(value, 0x3042u);
}

// Every scalar value encoded by us must equal python's UTF-8 codec, and the
// decoder must read python's bytes back.
TEST(UnicodeUtilTest, AgreesWithPythonCodec)
{
    if (system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        MISSING_PREREQUISITE() << "python3 not available";
    std::string ours;
    std::vector<uint32_t> codePoints;
    // The step is 1 below 0x3000 and 7 above it. Starting at 0x3000, that reaches exactly the c
    // with c % 7 == 0x3000 % 7 that the Python filter keeps.
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 7)) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        uint8_t out[6];
        uint32_t n = UnicodeUtil::encodeUtf8(out, cp);
        ours.append(reinterpret_cast<char*>(out), n);
        codePoints.push_back(cp);
    }
    FILE* pipe = popen("python3 -c \"import sys\n"
                       "cps=[c for c in range(0,0x110000) if not 0xD800<=c<=0xDFFF and (c<0x3000 or c%7==0x3000%7)]\n"
                       "sys.stdout.buffer.write(''.join(map(chr,cps)).encode('utf-8'))\"",
                       "r");
    ASSERT_NE(pipe, nullptr);
    std::string theirs;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        theirs.append(buffer, n);
    pclose(pipe);
    ASSERT_EQ(ours.size(), theirs.size());
    // EXPECT_TRUE rather than EXPECT_EQ avoids printing megabytes on a mismatch.
    EXPECT_TRUE(ours == theirs);
    const char* p = theirs.data();
    const char* end = p + theirs.size();
    for (uint32_t cp : codePoints) {
        uint32_t value;
        uint32_t used = UnicodeUtil::decodeUtf8(&value, p, end);
        ASSERT_EQ(value, cp);
        p += used;
    }
    // Every byte is consumed, so no decoded length overshoots or falls short.
    EXPECT_EQ(p, end);
}

TEST(UnicodeUtilTest, WideTableConvertsUtf8ToUtf16)
{
    EXPECT_EQ(wformat(L"[%t]", "A\xE3\x81\x82\xF0\x9F\x98\x80"), std::wstring(L"[A\x3042\xD83D\xDE00]"));
    // Precision 1 keeps only "A", and precision 0 keeps nothing.
    EXPECT_EQ(wformat(L"[%.1t]", "A\xE3\x81\x82"), L"[A]");
    EXPECT_EQ(wformat(L"[%.0t]", "A"), L"[]");
    EXPECT_EQ(wformat(L"[%t]", ""), L"[]");
    EXPECT_EQ(wformat(L"[%t]", static_cast<const char*>(nullptr)), L"[(null)]");
    // The five-byte form becomes a single U+FFFD, and the following z survives.
    EXPECT_EQ(wformat(L"[%t]", "\xF8\x88\x80\x80\x80z"), L"[\xFFFDz]");
    EXPECT_EQ(wformat(L"[%t]", "\xE3\x41"), L"[\xFFFD" L"A]");
}
