/*
 * Exercises CesUcsUtf through its static encodeX, decodeX and decodeW, and through a translator
 * object built from a TYPE. A TYPE is made by OR-ing a width flag (UCS-2 units or UCS-4 code
 * points) with one Unicode scheme. Table cases pin the exact bytes for each scheme, the
 * replacement of surrogates and out-of-range values, and how UTF-7 runs open and close. Random
 * text is then cross-checked against Python's codecs and, when present, iconv, with every
 * comparison made through UTF-32BE bytes.
 */
#include "orrin_base64_util.h"
#include "orrin_ces_ucs_utf.h"
#include "orrin_exception.h"
#include "orrin_unicode_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "char_test_support.h"
#include "prerequisite.h"

namespace {

using orrin::CesUcsUtf;
using orrin::CharCoding;
using orrin::xchar_t;

// Casts any number to TYPE without checking, so tests can also build types the class must reject.
CesUcsUtf::TYPE typeOf(uint32_t value) { return static_cast<CesUcsUtf::TYPE>(value); }

std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

// Encodes into an empty String, so the returned count must equal the whole output length.
std::string encodeX(uint32_t type, const std::vector<xchar_t>& codes)
{
    orrin::String out;
    const uint32_t n = CesUcsUtf::encodeX(typeOf(type), out, orrin::cxstring(codes.data(), uint32_t(codes.size())));
    EXPECT_EQ(n, out.length());
    return bytesOf(out);
}

// Decodes into an empty UCS-4 Xstring and likewise expects the returned count to equal the number
// of codes appended.
std::vector<uint32_t> decodeX(uint32_t type, const std::string& bytes)
{
    orrin::Xstring out(CharCoding::CCS::UCS4);
    const uint32_t n = CesUcsUtf::decodeX(typeOf(type), out, orrin::cstring(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(n, out.length());
    return std::vector<uint32_t>(out.c_xstr(), out.c_xstr() + out.length());
}

// Copies each wide character out as a number, so surrogate units and U+FFFD compare directly.
std::vector<uint32_t> decodeW(uint32_t type, const std::string& bytes)
{
    orrin::Wstring out;
    CesUcsUtf::decodeW(typeOf(type), out, orrin::cstring(bytes.data(), uint32_t(bytes.size())));
    std::vector<uint32_t> units;
    for (uint32_t i = 0; i < out.length(); ++i)
        units.push_back(static_cast<uint32_t>(out.c_wstr()[i]));
    return units;
}

// Gives the code of an orrin::exception thrown by f, or 0 when f returns normally; other exception
// types pass through.
int32_t codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

// A width combines with a scheme by bitwise OR, e.g. U2 | UTF_8N asks for UCS-2 units on the text
// side.
constexpr uint32_t U2 = CesUcsUtf::WIDTH_UCS2;
constexpr uint32_t U4 = CesUcsUtf::WIDTH_UCS4;

TEST(CesUcsUtf, EncodesEachScheme)
{
    // In "+AOk-", the 16 bits of 0x00E9, padded to 18, give the three digits A, O, k. A literal
    // '+' or '&' is written as the shift character followed by '-'. UTF_8 writes a BOM even for
    // empty input and UTF_8N writes none. A surrogate pair given at U2 width becomes the single
    // value 0x1F600 in UTF-32.
    struct Case {
        uint32_t type;
        std::vector<xchar_t> codes;
        std::string bytes;
    } cases[] = {
        {U2 | CesUcsUtf::UTF_7, {'a', '+', 'b'}, "a+-b"},
        {U2 | CesUcsUtf::IMAP_UTF_7, {'a', '&', 'b'}, "a&-b"},
        {U2 | CesUcsUtf::UTF_7, {0xE9}, "+AOk-"},
        {U2 | CesUcsUtf::IMAP_UTF_7, {0xE9}, "&AOk-"},
        {U2 | CesUcsUtf::UTF_7, {'a', 0xE9}, "a+AOk-"},
        // Set O, backslash and tilde are encoded in UTF-7, direct in IMAP.
        {U2 | CesUcsUtf::UTF_7, {'!', '~', '\\'}, "+ACEAfgBc-"},
        {U2 | CesUcsUtf::IMAP_UTF_7, {'!', '~', '\\'}, "!~\\"},
        {U2 | CesUcsUtf::IMAP_UTF_7, {'\t', 'x'}, "&AAk-x"},
        {U2 | CesUcsUtf::UTF_7, {'\t', 'x', ' '}, "\tx "},
        // Three units give eight digits; a shift character inside a run is body.
        {U2 | CesUcsUtf::UTF_7, {0x3042, '+', 0x3044}, "+MEIAKzBE-"},
        {U4 | CesUcsUtf::UTF_7, {0x1F600}, "+2D3eAA-"},
        {U4 | CesUcsUtf::IMAP_UTF_7, {0x65E5, 0x672C}, "&ZeVnLA-"},
        {U2 | CesUcsUtf::UTF_8, {}, "\xEF\xBB\xBF"},
        {U2 | CesUcsUtf::UTF_8N, {}, ""},
        {U2 | CesUcsUtf::UTF_8N, {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {U2 | CesUcsUtf::UTF_32BE, {0xD83D, 0xDE00}, std::string("\x00\x01\xF6\x00", 4)},
        {U2 | CesUcsUtf::UTF_16LE, {0x41, 0x3042}, std::string("A\x00\x42\x30", 4)},
        {U4 | CesUcsUtf::UTF_16BE, {0x1F600}, std::string("\xD8\x3D\xDE\x00", 4)},
        {U4 | CesUcsUtf::UTF_32LE, {0x1F600}, std::string("\x00\xF6\x01\x00", 4)},
        {U4 | CesUcsUtf::UTF_8, {0x41}, "\xEF\xBB\xBF" "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeX(c.type, c.codes), c.bytes) << std::hex << c.type;
}

// Wherever units become characters an unpaired surrogate is U+FFFD and the
// unit after it is converted on its own, never lost with it; values that no
// Unicode scheme carries become U+FFFD instead of ill-formed bytes.
TEST(CesUcsUtf, UnpairedSurrogatesAndOutOfRangeValuesBecomeReplacement)
{
    // Each code here cannot be carried as given: lone surrogates, values at or above 0x110000, or
    // a UCS-2 unit above 0xFFFF. Each becomes the target scheme's bytes for U+FFFD, for example EF
    // BF BD in UTF-8 and "+//0-" in UTF-7. In the three-unit row, the first high surrogate is
    // dropped as unpaired while the pair after it still forms 0x1F600.
    struct Case {
        uint32_t type;
        std::vector<xchar_t> codes;
        std::string bytes;
    } cases[] = {
        {U2 | CesUcsUtf::UTF_8N, {0xD83D, 0x41}, "\xEF\xBF\xBD" "A"},
        {U2 | CesUcsUtf::UTF_8N, {0xDE00}, "\xEF\xBF\xBD"},
        {U2 | CesUcsUtf::UTF_8N, {0xD83D}, "\xEF\xBF\xBD"},
        {U2 | CesUcsUtf::UTF_8N, {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {U2 | CesUcsUtf::UTF_32BE, {0xD800, 0x42}, std::string("\x00\x00\xFF\xFD\x00\x00\x00\x42", 8)},
        {U4 | CesUcsUtf::UTF_8N, {0x110000, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {U4 | CesUcsUtf::UTF_16BE, {0x110000}, "\xFF\xFD"},
        {U4 | CesUcsUtf::UTF_16LE, {0x110000}, "\xFD\xFF"},
        {U4 | CesUcsUtf::UTF_32BE, {0x110000}, std::string("\x00\x00\xFF\xFD", 4)},
        // A UCS-2 "unit" above 0xFFFF is none: never its low 16 bits.
        {U2 | CesUcsUtf::UTF_16BE, {0x10041}, "\xFF\xFD"},
        {U2 | CesUcsUtf::UTF_7, {0x10041}, "+//0-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeX(c.type, c.codes), c.bytes) << std::hex << c.type << " " << c.codes[0];

    // 0xD83D followed by 0x0041 is unpaired, so it gives U+FFFD and 'A' survives. The lone 0xDE00
    // and the trailing 0xD83D cut off by the end each give U+FFFD too.
    EXPECT_EQ(decodeX(U4 | CesUcsUtf::UTF_16BE, std::string("\xD8\x3D\x00\x41\xDE\x00\xD8\x3D", 8)),
              (std::vector<uint32_t>{0xFFFD, 0x41, 0xFFFD, 0xFFFD}));
    // The run carries the units 0xD83D and 0x0041, so the same rule holds inside base64.
    EXPECT_EQ(decodeX(U4 | CesUcsUtf::UTF_7, "+2D0AQQ-"), (std::vector<uint32_t>{0xFFFD, 0x41}));
    // In UTF-32LE, 0xD800 and 0x110000 each turn their whole four-byte group into one U+FFFD.
    EXPECT_EQ(decodeX(U4 | CesUcsUtf::UTF_32LE, std::string("\x00\xD8\x00\x00\x00\x00\x11\x00", 8)),
              (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
    // UTF-16 units pass between the UTF-16 forms as they are.
    EXPECT_EQ(decodeX(U2 | CesUcsUtf::UTF_16BE, "\xD8\x3D"), (std::vector<uint32_t>{0xD83D}));
}

TEST(CesUcsUtf, DecodesEachScheme)
{
    // "a+" keeps a trailing '+' as a plain character, while "+." is an empty run and yields U+FFFD
    // before the dot. In UTF_16BE, a leading FE FF is kept as 0xFEFF and a spare odd byte gives
    // U+FFFD, whereas both UTF-8 forms drop the EF BB BF mark.
    struct Case {
        uint32_t type;
        std::string bytes;
        std::vector<uint32_t> codes;
    } cases[] = {
        {U2 | CesUcsUtf::UTF_7, "+-", {'+'}},
        {U2 | CesUcsUtf::IMAP_UTF_7, "&-", {'&'}},
        {U2 | CesUcsUtf::UTF_7, "a+", {'a', '+'}},
        {U2 | CesUcsUtf::UTF_7, "+AOk-", {0xE9}},
        {U2 | CesUcsUtf::IMAP_UTF_7, "&AOk-", {0xE9}},
        {U2 | CesUcsUtf::UTF_7, "+AOk", {0xE9}},
        // RFC 2152: any character outside the base64 alphabet ends a run and
        // is itself decoded; only an explicit '-' is absorbed.
        {U2 | CesUcsUtf::UTF_7, "A+ImIDkQ.", {'A', 0x2262, 0x0391, '.'}},
        {U2 | CesUcsUtf::UTF_7, "+AOk -x", {0xE9, ' ', '-', 'x'}},
        {U2 | CesUcsUtf::UTF_7, "+AOk--", {0xE9, '-'}},
        {U2 | CesUcsUtf::UTF_7, "+AOk=", {0xE9, '='}},
        {U2 | CesUcsUtf::UTF_7, "+.", {0xFFFD, '.'}},
        // In modified UTF-7 only '-' closes a run; a stray byte inside it is
        // malformed and costs the bits held.
        {U2 | CesUcsUtf::IMAP_UTF_7, "&AOk.AOk-x", {0xE9, 0xFFFD, 0xE9, 'x'}},
        {U2 | CesUcsUtf::IMAP_UTF_7, "&ZeVnLA-", {0x65E5, 0x672C}},
        {U4 | CesUcsUtf::UTF_7, "+2D3eAA-", {0x1F600}},
        {U2 | CesUcsUtf::UTF_7, "+2D3eAA-", {0xD83D, 0xDE00}},
        // Bytes outside runs are taken one code per byte.
        {U2 | CesUcsUtf::UTF_7, "\xE9~", {0xE9, '~'}},
        {U2 | CesUcsUtf::UTF_8N, "\xEF\xBB\xBF" "A", {'A'}},
        {U2 | CesUcsUtf::UTF_8, "\xEF\xBB\xBF" "A", {'A'}},
        {U2 | CesUcsUtf::UTF_8, "\xEF\xBB\xBF", {}},
        {U4 | CesUcsUtf::UTF_8N, "\xF0\x9F\x98\x80", {0x1F600}},
        {U2 | CesUcsUtf::UTF_8N, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {U2 | CesUcsUtf::UTF_8N, "\x80\x80" "A", {0xFFFD, 'A'}},
        {U4 | CesUcsUtf::UTF_8N, "\xED\xA0\x80", {0xFFFD}},
        {U2 | CesUcsUtf::UTF_16BE, std::string("\xFE\xFF\x00\x41\x42", 5), {0xFEFF, 0x41, 0xFFFD}},
        {U2 | CesUcsUtf::UTF_32LE, std::string("A\x00\x00\x00\x42", 5), {0x41, 0xFFFD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeX(c.type, c.bytes), c.codes) << std::hex << c.type << " " << c.bytes;

    // Wide output at the code-point width keeps one wide character per
    // character and cannot hold one above U+FFFF.
    EXPECT_EQ(decodeW(U4 | CesUcsUtf::UTF_8N, "\xF0\x9F\x98\x80" "A"), (std::vector<uint32_t>{0xFFFD, 0x41}));
    EXPECT_EQ(decodeW(U2 | CesUcsUtf::UTF_8N, "\xF0\x9F\x98\x80"), (std::vector<uint32_t>{0xD83D, 0xDE00}));
}

TEST(CesUcsUtf, ObjectOperationsUseTheSchemeAndAppend)
{
    // The object's width is UCS2, so its code-level results are UTF-16 units.
    CesUcsUtf utf8(typeOf(U2 | CesUcsUtf::UTF_8N));
    EXPECT_EQ(utf8.ccs(), CharCoding::CCS::UCS2);
    EXPECT_EQ(utf8.ces(), CharCoding::CES::UTF_8N);
    // The trailing 0 ends the array for the fromUcs4 overload that takes no length.
    const xchar_t points[] = {0x1F600, 0};
    // fromUcs4 ignores the object's width.
    EXPECT_EQ(bytesOf(utf8.fromUcs4(points)), "\xF0\x9F\x98\x80");
    // out already holds "x"; fromUcs2 appends and returns only the 3 bytes it added, not the new
    // length of 4.
    orrin::String out("x");
    EXPECT_EQ(utf8.fromUcs2(out, L"\u3042", 1), 3u);
    EXPECT_EQ(bytesOf(out), "x\xE3\x81\x82");
    // decodeToXstring keeps the object's UCS2 width, so U+1F600 arrives as two units, whereas
    // toUcs4 below gives one code point.
    orrin::Xstring units = utf8.decodeToXstring("\xF0\x9F\x98\x80");
    EXPECT_EQ(units.getCcs(), CharCoding::CCS::UCS2);
    EXPECT_EQ(units.length(), 2u);
    orrin::Xstring codePoints = utf8.toUcs4("\xF0\x9F\x98\x80");
    EXPECT_EQ(codePoints.getCcs(), CharCoding::CCS::UCS4);
    ASSERT_EQ(codePoints.length(), 1u);
    EXPECT_EQ(codePoints.c_xstr()[0], 0x1F600u);
    orrin::Wstring wide = utf8.toUcs2("\xE3\x81\x82");
    ASSERT_EQ(wide.length(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(wide.c_wstr()[0]), 0x3042u);

    // A null array with a nonzero count throws ARGUMENT_REQUIRED, but with a zero count encode
    // just returns 0.
    EXPECT_EQ(codeOf([&] { utf8.encode(out, nullptr, 1); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_EQ(codeOf([&] { utf8.toUcs4(static_cast<const char*>(nullptr)); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_EQ(utf8.encode(out, nullptr, 0), 0u);
    EXPECT_EQ(utf8.getXaTranslator()->toAscii(0x41), 0x41);
}

TEST(CesUcsUtf, BadTypesAreReportedWhenUsed)
{
    // 0x3003 is 12291 in the message below. ces() still answers for this type while ccs() throws
    // UNSUPPORTED, so a bad type is reported only by the call that needs the bad part.
    CesUcsUtf wide(typeOf(0x3003));
    EXPECT_EQ(wide.ces(), CharCoding::CES::UTF_8N);
    try {
        wide.ccs();
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        EXPECT_STREQ(e.what(), "Unknown type: 12291");
    }
    // 0x1008 (4104) fails the other way round: ccs() answers and ces() throws. The encode message
    // ends with a period, unlike the one from ccs().
    CesUcsUtf scheme(typeOf(0x1008));
    EXPECT_EQ(scheme.ccs(), CharCoding::CCS::UCS2);
    EXPECT_EQ(codeOf([&] { scheme.ces(); }), orrin::ErrorCode::UNSUPPORTED);
    orrin::String out;
    try {
        const xchar_t a[] = {'a'};
        scheme.encode(out, a, 1);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_STREQ(e.what(), "Unknown type: 4104.");
    }
    EXPECT_TRUE(out.isEmpty());
}

TEST(CesUcsUtf, Utf7BuildingBlocksStopAtTheRunEnd)
{
    orrin::String out;
    const xchar_t codes[] = {0xE9, 0xE9, 'a', 0xE9};
    // Consumes units until one that UTF7_UNENC_MAP lets pass directly ('a'), so it returns 2. It
    // writes digits only, with no shift characters; the two units, 32 bits padded to 36, give six
    // digits.
    EXPECT_EQ(CesUcsUtf::encodeUtf7Base64FromUcs2(out, codes, 4, orrin::Base64Util::ENCODE_MAP,
                                                  CesUcsUtf::UTF7_UNENC_MAP),
              2u);
    EXPECT_EQ(bytesOf(out), "AOkA6Q");
    orrin::Xstring units(CharCoding::CCS::UCS2);
    const uint8_t body[] = {'A', 'O', 'k', '-', 'x'};
    // Stops at '-' without consuming it and returns 3 bytes read; the 18 bits give one unit and
    // the two spare bits are dropped.
    EXPECT_EQ(CesUcsUtf::decodeUtf7Base64ToUcs2(units, body, 5, orrin::Base64Util::DECODE_MAP), 3u);
    ASSERT_EQ(units.length(), 1u);
    EXPECT_EQ(units.c_xstr()[0], 0xE9u);
}

// Python's codecs and iconv judge random text of every encoded length.
TEST(CesUcsUtf, AgreesWithPythonAndIconv)
{
    if (!char_test::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    // A fixed seed keeps the random text, and so any failure, reproducible.
    std::mt19937 rng(7);
    const std::vector<uint32_t> text = char_test::randomText(rng, 3000);
    const std::string expected = char_test::utf32be(text);
    struct Scheme {
        uint32_t scheme;
        const char* codec;
    } schemes[] = {
        {CesUcsUtf::UTF_7, "utf-7"},       {CesUcsUtf::UTF_8N, "utf-8"},       {CesUcsUtf::UTF_16BE, "utf-16-be"},
        {CesUcsUtf::UTF_16LE, "utf-16-le"}, {CesUcsUtf::UTF_32BE, "utf-32-be"}, {CesUcsUtf::UTF_32LE, "utf-32-le"},
    };
    for (const Scheme& s : schemes) {
        // Python must decode our bytes back to the UTF-32BE reference, and we must decode Python's
        // bytes for the same codec back to the code points.
        const std::string ours = encodeX(U4 | s.scheme, text);
        EXPECT_EQ(char_test::pythonDecode(s.codec, ours), expected) << s.codec;
        const std::string theirs = char_test::run(
            std::string("/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                        ".decode('utf-32-be').encode('") + s.codec + "'))\"",
            expected);
        EXPECT_EQ(decodeX(U4 | s.scheme, theirs), text) << s.codec;
        // The same through UTF-16 units.
        std::vector<xchar_t> units;
        // encodeUtf16 returns the first unit and stores the second in `second`, or 0 when the
        // character needs only one unit.
        for (uint32_t c : text) {
            uint32_t second;
            units.push_back(orrin::UnicodeUtil::encodeUtf16(&second, c));
            if (second != 0)
                units.push_back(second);
        }
        // At UCS-2 width the units must encode to exactly the bytes the code points gave, and
        // decode back to the units.
        EXPECT_EQ(encodeX(U2 | s.scheme, units), ours) << s.codec;
        EXPECT_EQ(decodeX(U2 | s.scheme, theirs), units) << s.codec;
    }
    // Only UTF-7 and UTF-8 are checked against iconv, and only when the command exists.
    if (char_test::haveCommand("iconv")) {
        EXPECT_EQ(char_test::iconv("UTF-7", "UTF-32BE", encodeX(U4 | CesUcsUtf::UTF_7, text)), expected);
        EXPECT_EQ(char_test::iconv("UTF-8", "UTF-32BE", encodeX(U4 | CesUcsUtf::UTF_8N, text)), expected);
        EXPECT_EQ(decodeX(U4 | CesUcsUtf::UTF_7, char_test::iconv("UTF-32BE", "UTF-7", expected)), text);
    }
}

// Python's decoders and ours agree on malformed UTF-8 and UTF-16 as far as
// where replacements go and what is kept.
TEST(CesUcsUtf, MalformedInputAgreesWithPython)
{
    if (!char_test::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const size_t n = 1 + rng() % 40;
        for (size_t i = 0; i < n; ++i)
            bytes += static_cast<char>(rng() % 3 == 0 ? 0x80 + rng() % 0x80 : 0x20 + rng() % 0x60);
        // Both sides pass through the same collapseReplacements, so only what it keeps has to
        // match.
        EXPECT_EQ(char_test::collapseReplacements(decodeX(U4 | CesUcsUtf::UTF_8N, bytes)),
                  char_test::collapseReplacements(char_test::fromUtf32be(char_test::pythonDecode("utf-8", bytes))))
            << round;
        EXPECT_EQ(char_test::collapseReplacements(decodeX(U4 | CesUcsUtf::UTF_16LE, bytes)),
                  char_test::collapseReplacements(
                      char_test::fromUtf32be(char_test::pythonDecode("utf-16-le", bytes))))
            << round;
    }
}

} // namespace
