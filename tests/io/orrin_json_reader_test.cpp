/*
 * Tests JsonReader through JsonValue.parse and parseCalmly, reading from a json_test CodeReader
 * that reports the text left unread. readOne packs the result, the value type and that remaining
 * text into an Outcome. The cases fix where each kind of value stops and what a failure leaves in
 * the reader and the target. They also fix how integers, reals and strings are stored, how keys
 * are ordered, and the limits on number length and nesting. The last tests read several values
 * through the full UTF-8 and line-counting chain and fuzz the reader with mutated documents.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "json_test_support.h"
#include "orrin_buffered_istream.h"
#include "orrin_char_bmp.h"
#include "orrin_exception.h"
#include "orrin_json_reader.h"
#include "orrin_json_value.h"
#include "orrin_line_count_transcode_reader.h"
#include "orrin_string_istream.h"
#include "orrin_transcode_util.h"
#include "prerequisite.h"

using json_test::codeOf;
using json_test::CodeReader;
using json_test::parse;
using json_test::units;
using orrin::JsonReader;
using orrin::JsonValue;
using orrin::Wstring;

namespace {

// What reading one value from text gives: whether it parsed, the type, and
// the text the reader did not consume.
struct Outcome {
    bool ok;
    int32_t type;
    std::string rest;
};

// parseCalmly reports failure as false where parse raises, so each case can be checked without
// catching.
Outcome readOne(const std::string& text, JsonValue* out = nullptr)
{
    CodeReader reader(text);
    JsonValue value;
    bool ok = value.parseCalmly(reader);
    if (out != nullptr)
        *out = value;
    return {ok, value.getType(), json_test::toUtf8(reader.rest())};
}

// e.g. nested(2, "[", "]", "1") gives [[1]].
std::string nested(uint32_t depth, const char* open, const char* close, const char* inner)
{
    std::string s;
    for (uint32_t i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (uint32_t i = 0; i < depth; ++i)
        s += close;
    return s;
}

} // namespace

TEST(JsonReaderTest, ValuesEndWhereTheirSyntaxEnds)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t type;
        const char* rest;
    };
    // Reading stops where the value's own syntax ends and ignores what follows, so "truex" reads
    // true; failed reads give TYPE_NULL. A leading space, '+' or '.' is refused without consuming
    // anything. An exponent must follow a fraction and carry a sign, so "1e5" reads 1 and leaves
    // "e5". On failure, a character where a value should start stays unread ("[1,]" leaves "]"). A
    // character that fails as punctuation or inside a string is consumed ("[1 2]" leaves "]").
    const Case cases[] = {
        {"true", true, JsonValue::TYPE_BOOLEAN, ""},
        {"truex", true, JsonValue::TYPE_BOOLEAN, "x"},
        {"false,", true, JsonValue::TYPE_BOOLEAN, ","},
        {"null}", true, JsonValue::TYPE_NULL, "}"},
        {"tru", false, JsonValue::TYPE_NULL, ""},
        {"nul1", false, JsonValue::TYPE_NULL, ""},
        {" 1", false, JsonValue::TYPE_NULL, " 1"},
        {"", false, JsonValue::TYPE_NULL, ""},
        {"+1", false, JsonValue::TYPE_NULL, "+1"},
        {"\xC3\xA9", false, JsonValue::TYPE_NULL, "\xC3\xA9"},
        {"1e5", true, JsonValue::TYPE_NUMBER, "e5"},
        {"01", true, JsonValue::TYPE_NUMBER, "1"},
        {"-0 ", true, JsonValue::TYPE_NUMBER, " "},
        {"1.5e5", false, JsonValue::TYPE_NULL, ""},
        {"-", false, JsonValue::TYPE_NULL, ""},
        {"-a", false, JsonValue::TYPE_NULL, ""},
        {".5", false, JsonValue::TYPE_NULL, ".5"},
        {"1.", false, JsonValue::TYPE_NULL, ""},
        {"1.e+1", false, JsonValue::TYPE_NULL, "e+1"},
        {"1.0e+", false, JsonValue::TYPE_NULL, ""},
        {"[ ]", true, JsonValue::TYPE_ARRAY, ""},
        {"{ }x", true, JsonValue::TYPE_OBJECT, "x"},
        {"[1,]", false, JsonValue::TYPE_NULL, "]"},
        {"[,1]", false, JsonValue::TYPE_NULL, ",1]"},
        {"[1 2]", false, JsonValue::TYPE_NULL, "]"},
        {"[1", false, JsonValue::TYPE_NULL, ""},
        {"{\"a\" : 1 ,\n\t\"b\":[ true , null ]\r}", true, JsonValue::TYPE_OBJECT, ""},
        {"{\"a\":1,}", false, JsonValue::TYPE_NULL, "}"},
        {"{a:1}", false, JsonValue::TYPE_NULL, "a:1}"},
        {"{\"a\" 1}", false, JsonValue::TYPE_NULL, "}"},
        {"\"abc\"def", true, JsonValue::TYPE_STRING, "def"},
        {"\"abc", false, JsonValue::TYPE_NULL, ""},
        {"\"\\x\"", false, JsonValue::TYPE_NULL, "\""},
        {"\"\\u12g4\"", false, JsonValue::TYPE_NULL, "4\""},
        {"\"\\u0\"", false, JsonValue::TYPE_NULL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Outcome got = readOne(c.text);
        EXPECT_EQ(c.ok, got.ok);
        EXPECT_EQ(c.type, got.type);
        EXPECT_EQ(c.rest, got.rest);
    }
}

TEST(JsonReaderTest, FailedParseRaisesAndLeavesTheValueUnchanged)
{
    JsonValue value("keep");
    CodeReader reader(std::string("[1,]"));
    std::string message;
    // A failed parse raises MALFORMED_DATA and assigns nothing, so the value still holds "keep".
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { value.parse(reader); }, &message));
    EXPECT_EQ("Invalid JSON Value.", message);
    EXPECT_STREQ("keep", value.toString().c_str());
    // The same failure can also be caught as recoverable_application_error_exception.
    try {
        CodeReader again(std::string("tru"));
        value.parse(again);
        FAIL() << "no exception";
    } catch (const orrin::recoverable_application_error_exception&) {
    }
}

TEST(JsonReaderTest, IntegersKeepEveryDigit)
{
    JsonValue v;
    ASSERT_TRUE(readOne("18446744073709551615", &v).ok);
    EXPECT_FALSE(v.refNumber().isBig());
    // UINT64_MAX still fits the plain magnitude; one more is stored as a big number.
    EXPECT_EQ(18446744073709551615u, v.refNumber().getMagnitude());

    ASSERT_TRUE(readOne("18446744073709551616", &v).ok);
    EXPECT_TRUE(v.refNumber().isBig());
    // For this big value the magnitude holds the leading 19 digits, while the written text keeps
    // all 20.
    EXPECT_EQ(1844674407370955161u, v.refNumber().getMagnitude());
    EXPECT_EQ("18446744073709551616", json_test::write(v));

    const std::string bigNegative = "-123456789012345678901234567890";
    ASSERT_TRUE(readOne(bigNegative, &v).ok);
    EXPECT_TRUE(v.refNumber().isBig());
    EXPECT_TRUE(v.refNumber().getBig().getCore().isNegative());
    EXPECT_EQ(bigNegative, json_test::write(v));

    // Long enough to take many nine-digit steps.
    std::string digits = "9";
    for (int i = 0; i < 400; ++i)
        digits += static_cast<char>('0' + i % 10);
    ASSERT_TRUE(readOne(digits, &v).ok);
    EXPECT_EQ(digits, json_test::write(v));

    // "-0" stays an integer with magnitude 0 and its sign kept, not the real -0.0.
    ASSERT_TRUE(readOne("-0", &v).ok);
    EXPECT_TRUE(v.refNumber().isNegative());
    EXPECT_EQ(0u, v.refNumber().getMagnitude());
    EXPECT_FALSE(v.refNumber().isReal());
}

TEST(JsonReaderTest, RealsAreCorrectlyRoundedAndFinite)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Each result must equal the correctly rounded double. Magnitudes below the smallest subnormal
    // round to zero and succeed, even with exponents too large for any integer type. Values above
    // the largest finite double, such as 1.8e+308, fail instead of becoming infinity.
    const Case cases[] = {
        {"1.5E+2", true, 150.0},
        {"1.0e-3", true, 0.001},
        {"0.1", true, 0.1},
        {"-2.5", true, -2.5},
        {"2.2250738585072011e-308", true, 2.2250738585072011e-308},
        {"4.9e-324", true, 4.9e-324},
        {"1.7976931348623157e+308", true, 1.7976931348623157e+308},
        {"123456789012345678901234567890.5", true, 123456789012345678901234567890.5},
        {"1.0e-400", true, 0.0},
        {"0.0e+99999999999999999999999", true, 0.0},
        {"1.0e-99999999999999999999999", true, 0.0},
        {"1.0e+309", false, 0},
        {"-1.0e+99999999999999999999999", false, 0},
        {"1.8e+308", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v;
        Outcome got = readOne(c.text, &v);
        EXPECT_EQ(c.ok, got.ok);
        if (c.ok && got.ok) {
            EXPECT_TRUE(v.refNumber().isReal());
            EXPECT_EQ(c.value, v.refNumber().getReal());
        }
    }
    JsonValue v;
    ASSERT_TRUE(readOne("-1.0e-400", &v).ok);
    // Underflow keeps the sign: -1.0e-400 reads as -0.0.
    EXPECT_TRUE(std::signbit(v.refNumber().getReal()));
    ASSERT_TRUE(readOne("12.75", &v).ok);
    // The magnitude of a real is its integer part, here 12 for 12.75.
    EXPECT_EQ(12u, v.refNumber().getMagnitude());
}

// A decimal-comma locale makes strtod stop at the point; the reader must
// not care. Without one installed, one is compiled into a temporary folder.
TEST(JsonReaderTest, RealsIgnoreTheLocale)
{
    // The current locale is saved so it can be restored whatever happens below.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    char folder[] = "/tmp/json_locale_XXXXXX";
    bool made = false;
    // mkdtemp runs only when de_DE.UTF-8 cannot be set; made then records that the folder must be
    // removed.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && mkdtemp(folder) != nullptr) {
        made = true;
        std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", folder, 1);
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    // Under a decimal-comma locale strtod stops at the point and returns 1.0, which shows the
    // locale is in effect.
    bool active = std::strtod("1.25", nullptr) == 1.0;
    JsonValue v;
    Outcome got = readOne("1.25", &v);
    // Locale and LOCPATH are restored before any assertion, so a failing ASSERT cannot leave later
    // tests in the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    if (made) {
        unsetenv("LOCPATH");
        std::system((std::string("rm -rf ") + folder).c_str());
    }
    if (!active)
        MISSING_PREREQUISITE() << "no locale with a decimal comma (localedef and the locales package)";
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(1.25, v.refNumber().getReal());
}

TEST(JsonReaderTest, NumberTextIsBounded)
{
    // The limit counts the whole number text: MAX_NUMBER_LENGTH digits read and one more fails,
    // and a fraction or exponent that pushes the text past the limit fails too, whatever its
    // value.
    std::string longest(JsonReader::MAX_NUMBER_LENGTH, '7');
    EXPECT_TRUE(readOne(longest).ok);
    EXPECT_FALSE(readOne(longest + "7").ok);
    std::string fraction = "0." + std::string(JsonReader::MAX_NUMBER_LENGTH, '0') + "1";
    EXPECT_FALSE(readOne(fraction).ok);
    std::string exponent = "1.0e+" + std::string(JsonReader::MAX_NUMBER_LENGTH, '0');
    EXPECT_FALSE(readOne(exponent).ok);
}

TEST(JsonReaderTest, StringsKeepUnitsAsEscaped)
{
    struct Case {
        const char* text;
        std::u32string units;
    };
    // Escapes are kept as the UTF-16 units they name, so lone surrogates stay lone, and a raw
    // four-byte UTF-8 character becomes its surrogate pair, 0xD83D and 0xDE00.
    const Case cases[] = {
        {"\"a\tb\"", U"a\tb"},
        {"\"\\u00e9\\u00E9\"", {0xE9, 0xE9}},
        {"\"\\ud83d\\ude00\"", {0xD83D, 0xDE00}},
        {"\"\\ud800x\"", {0xD800, 'x'}},
        {"\"\\udc00\"", {0xDC00}},
        {"\"\\u0000\"", {0}},
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", {0x22, 0x2F, 0x5C, 8, 0xC, 0xA, 0xD, 9}},
        {"\"\xF0\x9F\x98\x80\xC3\xA9\"", {0xD83D, 0xDE00, 0xE9}},
        {"\"\"", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v;
        ASSERT_TRUE(readOne(c.text, &v).ok);
        EXPECT_EQ(c.units, units(v));
    }
    // A raw NUL character ends the string as the end of input would.
    CodeReader reader(std::u32string(U"\"a") + char32_t(0) + U"b\"");
    JsonValue v;
    EXPECT_FALSE(v.parseCalmly(reader));
}

// Strings from inline ones to ones that outgrow the reader's scratch
// several times, with escapes and characters beyond U+FFFF anywhere, read
// through a plain character reader and through the buffered UTF-8 chain
// with a small block: the units are those of the text, the reader stops
// after the closing quote, and each string is stored at its length rather
// than in a block of a fixed minimum.
TEST(JsonReaderTest, StringsOfAnyLengthAreStoredAtTheirLength)
{
    struct Piece {
        const char* json;
        std::u32string units;
    };
    const Piece pieces[] = {{"a", U"a"},
                            {"\\n", U"\n"},
                            {"\\u00e9", {0xE9}},
                            {"\xC3\xA9", {0xE9}},
                            {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
                            {"\\ud83d", {0xD83D}}};
    std::mt19937 rng(515);
    for (uint32_t length : {0u, 15u, 16u, 40u, 255u, 256u, 510u, 511u, 512u, 1023u, 1024u, 1025u, 4000u}) {
        SCOPED_TRACE(length);
        std::string json = "\"";
        std::u32string expected;
        while (expected.size() < length) {
            // Most pieces are a plain 'a'; a piece that would overshoot the target is replaced by
            // 'a', so expected ends at exactly length units.
            const Piece* piece = &pieces[rng() % 3 == 0 ? rng() % 6 : 0];
            if (expected.size() + piece->units.size() > length)
                piece = &pieces[0];
            json += piece->json;
            expected += piece->units;
        }
        json += "\"";

        // The trailing "]" left unread shows the reader stops right after the closing quote.
        CodeReader plain(json + "]");
        JsonValue fromCodes;
        ASSERT_TRUE(fromCodes.parseCalmly(plain));
        EXPECT_EQ(U"]", plain.rest());
        // The small blocks let characters and escapes straddle block ends in the UTF-8 chain.
        orrin::IstreamPtr buffered = orrin::smart_ptr<orrin::BufferedIstream>::create(
            orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(json.c_str())), 7, 7);
        orrin::TranscodeReaderPtr chain = orrin::TranscodeUtil::createReader(buffered, orrin::CharCoding::CES::UTF_8);
        JsonValue fromChain;
        ASSERT_TRUE(fromChain.parseCalmly(*chain));

        for (const JsonValue* v : {&fromCodes, &fromChain}) {
            EXPECT_EQ(expected, units(*v));
            const Wstring& w = v->refString().refWstring();
            // Up to the default capacity the string keeps that capacity; below 1024 units the
            // capacity equals the length; from 1024 units on it may exceed the length, by less
            // than 256.
            if (length <= Wstring().capacity()) {
                EXPECT_EQ(Wstring().capacity(), w.capacity());
            } else if (length < 1024) {
                EXPECT_EQ(length, w.capacity());
            } else {
                EXPECT_LT(w.capacity(), length + 256);
            }
        }
    }
}

TEST(JsonReaderTest, RepeatedKeysKeepTheLastValueAndKeysAreOrdered)
{
    // Five members with "a" twice leave four, and the later "a" (3) wins; keys are ordered by unit
    // value: "B" (0x42), "a", "b", then "é" (0xE9).
    JsonValue v = parse("{\"b\":1,\"a\":2,\"a\":3,\"\\u00e9\":4,\"B\":5}");
    const auto& map = v.refObject().refMap();
    ASSERT_EQ(4u, map.size());
    EXPECT_EQ(3, v.refObject().getValue(Wstring("a")).toInt64());
    std::string order;
    for (const auto& member : map)
        order += member.first.toUtf8n().c_str();
    EXPECT_EQ("Bab\xC3\xA9", order);
}

// The typed parse methods empty their target before reading, so a failure leaves it empty, unlike
// JsonValue.parse, which keeps the old value.
TEST(JsonReaderTest, TypedReadersClearTheirTargetFirst)
{
    orrin::JsonString s("old");
    CodeReader r1(std::string("\"new\" tail"));
    EXPECT_TRUE(s.parse(r1));
    EXPECT_STREQ("new", s.refWstring().toUtf8n().c_str());
    CodeReader r2(std::string("1"));
    EXPECT_FALSE(s.parse(r2));
    EXPECT_TRUE(s.refWstring().isEmpty());

    orrin::JsonNumber n;
    CodeReader r3(std::string("x"));
    // The preset 5 is gone after the failed parse, leaving magnitude 0.
    n.setInteger(5, false);
    EXPECT_FALSE(n.parse(r3));
    EXPECT_EQ(0u, n.getMagnitude());

    orrin::JsonArray a;
    CodeReader r4(std::string("[1,[2],{}]"));
    EXPECT_TRUE(a.parse(r4));
    EXPECT_EQ(3u, a.refValues().size());
    CodeReader r5(std::string("{}"));
    EXPECT_FALSE(a.parse(r5));
    EXPECT_TRUE(a.refValues().empty());

    orrin::JsonObject o;
    CodeReader r6(std::string("{\"k\":[]}"));
    EXPECT_TRUE(o.parse(r6));
    EXPECT_TRUE(o.hasValue(Wstring("k")));
    CodeReader r7(std::string("[]"));
    EXPECT_FALSE(o.parse(r7));
    EXPECT_TRUE(o.refMap().empty());
}

TEST(JsonReaderTest, NestingIsBounded)
{
    const uint32_t limit = JsonReader::MAX_DEPTH;
    // Exactly MAX_DEPTH levels read, whether all arrays or objects with an inner [] as the last
    // level.
    EXPECT_TRUE(readOne(nested(limit, "[", "]", "1")).ok);
    EXPECT_TRUE(readOne(nested(limit - 1, "{\"k\":", "}", "[]")).ok);

    std::string message;
    // One level too many fails, as arrays or as objects around {}; the 100000-level text fails
    // with the same message, and the value keeps "keep" each time.
    for (const std::string& deep :
         {nested(limit + 1, "[", "]", ""), nested(limit, "{\"k\":", "}", "{}"), nested(100000, "[", "]", "")}) {
        JsonValue v("keep");
        CodeReader reader(deep);
        EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { v.parse(reader); }, &message));
        EXPECT_EQ("JSON value nests deeper than 512 levels.", message);
        EXPECT_STREQ("keep", v.toString().c_str());
    }
}

// The whole reading chain as scripts take it: bytes, a UTF-8 transcoding
// reader, a line counter; a caller skips white space between values and
// the line counter tells where a broken value stopped.
TEST(JsonReaderTest, ReadsConcatenatedValuesThroughTheTranscodingChain)
{
    const std::string text = "\xEF\xBB\xBF{\"a\":1}{\"b\":\"\xC3\xA9\"}\r\n [true,\r\n  null]\n\t7 \n{\"c\":\n [1,,2]}";
    orrin::IstreamPtr stream = orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(text.c_str()));
    orrin::LineCountTranscodeReader reader(orrin::TranscodeUtil::createReader(stream, orrin::CharCoding::CES::UTF_8));
    std::vector<JsonValue> values;
    uint32_t failedLine = 0;
    std::string message;
    for (;;) {
        // The caller skips white space between values, because parse refuses leading white space.
        while (orrin::CharBmp::FWSP.check(reader.peek(static_cast<uint32_t*>(nullptr))))
            reader.read(static_cast<uint32_t*>(nullptr));
        if (reader.isEnd())
            break;
        JsonValue v;
        if (codeOf([&] { v.parse(reader); }, &message) != 0) {
            // The line counter tells where the broken value stopped reading.
            failedLine = reader.getLineNumber();
            break;
        }
        values.push_back(v);
    }
    ASSERT_EQ(4u, values.size());
    EXPECT_EQ(1, values[0].refObject().getValue(Wstring("a")).toInt64());
    EXPECT_STREQ("\xC3\xA9", values[1].refObject().valueToString(Wstring("b")).c_str());
    EXPECT_EQ(2u, values[2].refValues().size());
    EXPECT_EQ(7, values[3].toInt64());
    EXPECT_EQ(6u, failedLine);
    EXPECT_EQ("Invalid JSON Value.", message);
}

// Broken and hostile text: every mutation of valid documents either reads
// or fails cleanly, and a value that reads writes back into one that reads.
TEST(JsonReaderTest, MutatedInputNeverBreaksTheReader)
{
    const std::u32string seeds[] = {
        U"{\"a\":[1,2.5e+3,-0,\"x\\u00e9\\ud83d\\ude00\"],\"b\":{\"c\":null,\"d\":[true,false]}}",
        U"[18446744073709551616,-1.0e-400,\"\\\\\\\"\\/\",[[[{}]]],{\"\":\"\"}]",
    };
    // Noise includes NUL, a lone surrogate, the largest code point and values beyond it, up to
    // 0xFFFFFFFF.
    const char32_t noise[] = {'[', ']', '{', '}', '"', '\\', ',', ':', '-', '.', 'e', '+', '0', '9', 'u', 't',
                              ' ', 0, 0xD800, 0x10FFFF, 0x110000, 0xFFFFFFFF, 0x80, 'n'};
    std::mt19937 rng(7);
    uint32_t ok = 0;
    for (int round = 0; round < 20000; ++round) {
        std::u32string text = seeds[round % 2];
        uint32_t edits = 1 + rng() % 4;
        for (uint32_t i = 0; i < edits; ++i) {
            // at always falls inside text, which is never empty here.
            size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = noise[rng() % (sizeof(noise) / sizeof(noise[0]))];
                break;
            case 1:
                text.erase(at, 1 + rng() % 3);
                break;
            default:
                text.insert(at, 1, noise[rng() % (sizeof(noise) / sizeof(noise[0]))]);
                break;
            }
            // Erasing can empty the text, and the next edit's modulo needs a nonzero size, so the
            // text is reset to "[".
            if (text.empty())
                text.assign(1, U'[');
        }
        CodeReader reader(text);
        JsonValue v;
        if (v.parseCalmly(reader)) {
            ++ok;
            std::string again = json_test::write(v);
            // Text written from a value that reads must read back and write the same text again,
            // so writing is a fixed point after one round.
            EXPECT_EQ(again, json_test::write(parse(again)));
        }
    }
    // Some mutated documents must still read, or the round-trip check above would never run.
    EXPECT_GT(ok, 0u);
}
