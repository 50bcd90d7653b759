/*
 * Tests JsonValue::write, both through the write helper from json_test_support and through direct
 * calls into a CodeWriter, whose collected codes toUtf8 turns back into text. It covers the
 * indented layout with its width, fill character and flags, the escaping of strings and the form
 * of numbers. It also checks that writer output parses back to the same value and that the writer
 * enforces the depth limit shared with JsonReader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "json_test_support.h"
#include "orrin_json_reader.h"
#include "orrin_json_value.h"
#include "orrin_json_writer.h"

using json_test::codeOf;
using json_test::CodeReader;
using json_test::CodeWriter;
using json_test::parse;
using json_test::write;
using orrin::JsonArray;
using orrin::JsonValue;
using orrin::JsonWriter;
using orrin::Wstring;

namespace {

// Builds a string from raw code units, bypassing the parser, so lone or reversed surrogates and
// control units can be handed to the writer.
JsonValue stringOfUnits(std::initializer_list<uint32_t> units)
{
    Wstring w;
    for (uint32_t u : units)
        w.append(static_cast<wchar_t>(u));
    return JsonValue(orrin::JsonString(w));
}

} // namespace

TEST(JsonWriterTest, IndentedLayout)
{
    // Object keys come out sorted, a before b, whatever their order in the input, and the default
    // indent is two spaces per level.
    EXPECT_EQ("{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}", write(parse("{\"b\":1,\"a\":[true,null]}")));
    EXPECT_EQ("[\n\t\t{},\n\t\t[],\n\t\t{\n\t\t\t\t\"k\": \"v\"\n\t\t}\n]", write(parse("[{},[],{\"k\":\"v\"}]"), 2, '\t'));
    // A width of 0 keeps the line breaks but indents nothing.
    EXPECT_EQ("[\n1,\n{\n\"x\": 2\n}\n]", write(parse("[1,{\"x\":2}]"), 0, ' '));
    EXPECT_EQ("\"top\"", write(parse("\"top\"")));
    EXPECT_EQ("{}", write(parse("{}")));
}

TEST(JsonWriterTest, FlagsChooseIndentationAndTrailingSeparator)
{
    const uint32_t sep[] = {'|'};
    JsonValue arr = parse("[1]");
    struct Case {
        int32_t flags;
        const char* text;
    };
    // Each call writes at level 1 with width 2, fill ' ' and the one-unit separator '|'.
    // FLAG_CONTINUE_LINE drops the indent before the opening bracket, and FLAG_NESTED drops the
    // separator after the closing one.
    const Case cases[] = {
        {0, "  [|    1|  ]|"},
        {JsonWriter::FLAG_CONTINUE_LINE, "[|    1|  ]|"},
        {JsonWriter::FLAG_NESTED, "  [|    1|  ]"},
        {JsonWriter::FLAG_CONTINUE_LINE | JsonWriter::FLAG_NESTED, "[|    1|  ]"},
    };
    for (const Case& c : cases) {
        CodeWriter out;
        arr.write(out, 1, 2, ' ', sep, 1, c.flags);
        EXPECT_EQ(c.text, json_test::toUtf8(out.codes)) << c.flags;
    }
    // A scalar never gets a separator after it; without width and
    // separator the colon stands alone.
    CodeWriter out;
    JsonValue(true).write(out, 1, 2, ' ', sep, 1, 0);
    parse("{\"k\":1}").write(out, 0, 0, ' ', nullptr, 0, 3);
    EXPECT_EQ("  true{\"k\":1}", json_test::toUtf8(out.codes));
    // A separator length of 1 with a null separator pointer throws ARGUMENT_REQUIRED.
    EXPECT_EQ(orrin::ErrorCode::ARGUMENT_REQUIRED, codeOf([&] { JsonValue(true).write(out, 0, 2, ' ', nullptr, 1, 0); }));
}

TEST(JsonWriterTest, StringForms)
{
    struct Case {
        JsonValue value;
        const char* text;
    };
    const Case cases[] = {
        {JsonValue("a/b"), "\"a\\/b\""},
        {JsonValue("q\"\\"), "\"q\\\"\\\\\""},
        {stringOfUnits({8, 9, 10, 12, 13}), "\"\\b\\t\\n\\f\\r\""},
        {stringOfUnits({0, 1, 0x1F, 0x20, 0x7F}), "\"\\u0000\\u0001\\u001f \x7F\""},
        {stringOfUnits({0xD83D, 0xDE00}), "\"\xF0\x9F\x98\x80\""},
        {stringOfUnits({0xD800, 'x'}), "\"\\ud800x\""},
        {stringOfUnits({'x', 0xDBFF}), "\"x\\udbff\""},
        {stringOfUnits({0xDC00, 0xD800}), "\"\\udc00\\ud800\""},
        {stringOfUnits({0xE9, 0xFFFF}), "\"\xC3\xA9\xEF\xBF\xBF\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, write(c.value));
}

TEST(JsonWriterTest, NumberForms)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Reals are written with one digit before the point and a signed exponent, so 0.1 becomes
    // 1.0e-1. Integer -0 loses its sign, and integers beyond 64 bits are written in full.
    const Case cases[] = {
        {"1.5E+2", "1.5e+2"},
        {"1.0", "1.0e+0"},
        {"0.001", "1.0e-3"},
        {"-0", "0"},
        {"-17", "-17"},
        {"18446744073709551615", "18446744073709551615"},
        {"-18446744073709551616", "-18446744073709551616"},
        {"0.1", "1.0e-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, write(parse(c.in))) << c.in;
}

// Whatever the reader takes in, the writer gives back in a form the reader
// turns into the very same units, numbers and structure.
TEST(JsonWriterTest, OutputReadsBackUnitForUnit)
{
    const char* inputs[] = {
        "{\"z\":[1,-0,2.5e-300,\"\\u0000\\ud800\\udfff\\udc00\"],\"\\u00e9\":{\"\":null},\"a\":false}",
        "[\"\\t raw\ttab\",\"\\\\u0041\",123456789012345678901234567890,-9.87654321e+21]",
        "\"\\ud83d\"",
    };
    for (const char* input : inputs) {
        JsonValue first = parse(input);
        std::string once = write(first);
        JsonValue second = parse(once);
        EXPECT_EQ(once, write(second)) << input;
        // The width-0 layout, parsed again and rewritten with the defaults, must give the same
        // text.
        EXPECT_EQ(once, write(parse(write(first, 0, ' ')))) << input;
    }
    JsonValue lone = parse("\"\\u0000\\udc00\"");
    // Raw units are compared because a lone low surrogate after a NUL must survive the trip unit
    // for unit.
    EXPECT_EQ(json_test::units(lone), json_test::units(parse(write(lone))));
}

TEST(JsonWriterTest, NestingIsBounded)
{
    JsonValue deep;
    // Each pass wraps the previous value in a new array, so after the loop deep holds MAX_DEPTH
    // arrays around a null.
    for (uint32_t i = 0; i < orrin::JsonReader::MAX_DEPTH; ++i) {
        JsonArray a;
        a.refValues().add(deep);
        deep = JsonValue(a);
    }
    std::string fits = write(deep, 0, ' ');
    EXPECT_EQ(orrin::JsonReader::MAX_DEPTH, std::count(fits.begin(), fits.end(), '['));
    // The reader accepts what the writer produced at full depth.
    EXPECT_EQ(fits, write(parse(fits), 0, ' '));

    JsonArray outer;
    outer.refValues().add(deep);
    JsonValue tooDeep(outer);
    CodeWriter out;
    std::string message;
    // One array more than MAX_DEPTH makes write itself throw MALFORMED_DATA before the reader is
    // involved.
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { tooDeep.write(out, 0, ' '); }, &message));
    EXPECT_EQ("JSON value nests deeper than 512 levels.", message);
}
