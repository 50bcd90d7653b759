/*
 * Checks Xstring, a sequence of numeric codes tagged with a character code set, through its
 * storage calls and through encode, which turns the codes into bytes of a chosen encoding scheme.
 * Small helpers build a string from a list of codes, copy the encoded result into a std::string,
 * and turn a raised orrin exception into its error code. The fixed cases pin the bytes of each set
 * and scheme pairing, while iconv judges longer random and Shift_JIS texts.
 */
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../io/char_test_support.h"
#include "orrin_exception.h"
#include "prerequisite.h"

using namespace orrin;

namespace {

Xstring make(CharCoding::CCS ccs, const std::vector<xchar_t>& codes)
{
    Xstring x(ccs);
    x.append(codes.data(), static_cast<uint32_t>(codes.size()));
    return x;
}

// Copies by length rather than up to a terminator, so the zero bytes of the UTF-16LE case stay in
// the result.
std::string encoded(const Xstring& x, CharCoding::CES ces)
{
    String s = x.encode(ces);
    return std::string(s.c_str(), s.length());
}

// Gives 0 when the call returns normally; exceptions of any other type pass through to the test.
int32_t codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

} // namespace

TEST(Xstring, CodesAndSet)
{
    Xstring x(CharCoding::CCS::SHIFT_JIS);
    EXPECT_EQ(x.getCcs(), CharCoding::CCS::SHIFT_JIS);
    x.append(0x82A0);
    const xchar_t more[] = {0x41, 0x8140};
    x.append(more, 2);
    // A null pointer with a zero count is accepted and adds nothing, so the length stays at 3.
    x.append(nullptr, 0);
    EXPECT_EQ(x.length(), 3u);
    EXPECT_EQ(x.c_xstr()[1], 0x41u);
    // A zero unit follows the last code at index 2, which is what strlen below relies on.
    EXPECT_EQ(x.c_xstr()[3], 0u);
    x.setCcs(CharCoding::CCS::MS932);
    EXPECT_EQ(x.getCcs(), CharCoding::CCS::MS932);
    // The returned span is written first and counted only by fix, so 3 + 20 gives a length of 23.
    xchars span = x.prepareAppend(20);
    for (uint32_t i = 0; i < 20; ++i)
        span.data[i] = i + 1;
    x.fix(20);
    EXPECT_EQ(x.length(), 23u);
    Xstring copy(x);
    // The copy starts on the same code array, yet appending to it leaves x's length at 23.
    EXPECT_EQ(copy.c_xstr(), x.c_xstr());
    EXPECT_EQ(copy.getCcs(), CharCoding::CCS::MS932);
    copy.append(static_cast<xchar_t>(99));
    EXPECT_EQ(x.length(), 23u);
    // Committing a whole capacity on top of the 23 codes already held exceeds the buffer and
    // raises INDEX_OUT_OF_RANGE.
    EXPECT_EQ(codeOf([&] { x.fix(x.capacity()); }), static_cast<int32_t>(orrin::ErrorCode::INDEX_OUT_OF_RANGE));
    EXPECT_EQ(codeOf([&] { x.append(nullptr, 1); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    // The written values run from 1 to 20, none of them zero, so the count reaches the terminator
    // at 23.
    EXPECT_EQ(Xstring::strlen(x.c_xstr()), 23u);
    EXPECT_EQ(codeOf([] { Xstring::strlen(nullptr); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_FALSE(x.isSecure());
    x.setSecure(true);
    EXPECT_TRUE(x.isSecure());
}

TEST(Xstring, EncodeRoutes)
{
    Xstring empty(CharCoding::CCS::UCS4);
    // With no codes, UTF_8N gives no bytes, while UTF_8 still writes its three-byte mark.
    EXPECT_EQ(encoded(empty, CharCoding::CES::UTF_8N), "");
    EXPECT_EQ(encoded(empty, CharCoding::CES::UTF_8), "\xEF\xBB\xBF");
    struct Case {
        CharCoding::CCS ccs;
        std::vector<xchar_t> codes;
        CharCoding::CES ces;
        std::string bytes;
    } cases[] = {
        {CharCoding::CCS::UCS4, {0x41, 0x1F600}, CharCoding::CES::UTF_8N, "A\xF0\x9F\x98\x80"},
        {CharCoding::CCS::UCS4, {0x41}, CharCoding::CES::UTF_8, "\xEF\xBB\xBF" "A"},
        {CharCoding::CCS::UCS4, {0x3042}, CharCoding::CES::UTF_16BE, "\x30\x42"},
        {CharCoding::CCS::UCS4, {0x110000, 0xD800}, CharCoding::CES::UTF_8N, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {CharCoding::CCS::UCS2, {0xD83D, 0xDE00, 0xD83D, 0x22}, CharCoding::CES::UTF_8N,
         "\xF0\x9F\x98\x80\xEF\xBF\xBD\""},
        {CharCoding::CCS::UCS4, {0x41, 0x122}, CharCoding::CES::US_ASCII, "A?"},
        {CharCoding::CCS::US_ASCII, {0x41, 0x7A}, CharCoding::CES::UTF_16LE, std::string("A\0z\0", 4)},
        {CharCoding::CCS::SHIFT_JIS, {0x82A0, 0x41}, CharCoding::CES::UTF_8N, "\xE3\x81\x82" "A"},
        {CharCoding::CCS::EUC_JP, {0xA4A2}, CharCoding::CES::UTF_8N, "\xE3\x81\x82"},
    };
    // Values above U+10FFFF and lone surrogates become U+FFFD, a UCS2 pair joins into one
    // four-byte sequence, and a code US_ASCII cannot hold becomes '?'.
    for (const Case& c : cases)
        EXPECT_EQ(encoded(make(c.ccs, c.codes), c.ces), c.bytes) << CharCoding::getCcsName(c.ccs);

    Xstring secret = make(CharCoding::CCS::UCS4, {0x41});
    secret.setSecure(true);
    // The secure flag carries over to the encoded String.
    EXPECT_TRUE(secret.encode(CharCoding::CES::UTF_8N).isSecure());

    // CCS value 0 has no conversion, and the message names both the set and the scheme.
    Xstring unknown = make(static_cast<CharCoding::CCS>(0), {0x41});
    try {
        unknown.encode(CharCoding::CES::UTF_8);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        EXPECT_STREQ(e.what(), "Character code set convertion is unavailable. CCS[0(Unknown)] -> CES[8(UTF_8)].");
    }
    // UTF_16 with no byte order is refused as well, even from UCS4.
    EXPECT_EQ(codeOf([] { make(CharCoding::CCS::UCS4, {0x41}).encode(CharCoding::CES::UTF_16); }), orrin::ErrorCode::UNSUPPORTED);
}

// iconv judges the encoding of random code points and of Shift_JIS codes.
TEST(Xstring, EncodeAgreesWithIconv)
{
    if (!char_test::haveCommand("iconv"))
        MISSING_PREREQUISITE() << "iconv is not installed";
    // The fixed seed makes the 500 random code points the same on every run.
    std::mt19937 rng(31);
    std::vector<uint32_t> text = char_test::randomText(rng, 500);
    Xstring x = make(CharCoding::CCS::UCS4, text);
    std::string expected = char_test::utf32be(text);
    // Each encoding is decoded back to UTF-32BE by iconv and compared with the original code
    // points.
    EXPECT_EQ(char_test::iconv("UTF-8", "UTF-32BE", encoded(x, CharCoding::CES::UTF_8N)), expected);
    EXPECT_EQ(char_test::iconv("UTF-16LE", "UTF-32BE", encoded(x, CharCoding::CES::UTF_16LE)), expected);
    EXPECT_EQ(char_test::iconv("UTF-32LE", "UTF-32BE", encoded(x, CharCoding::CES::UTF_32LE)), expected);

    // Hiragana and katakana rows of Shift_JIS.
    std::vector<xchar_t> sjis;
    std::string sjisBytes;
    // Each code is written as two bytes, high byte first, which is how Shift_JIS stores it.
    for (xchar_t code = 0x829F; code <= 0x82F1; ++code) {
        sjis.push_back(code);
        sjisBytes += static_cast<char>(code >> 8);
        sjisBytes += static_cast<char>(code & 0xFF);
    }
    EXPECT_EQ(encoded(make(CharCoding::CCS::SHIFT_JIS, sjis), CharCoding::CES::UTF_8N),
              char_test::iconv("SHIFT_JIS", "UTF-8", sjisBytes));
}
