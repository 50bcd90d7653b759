/*
 * Exercises JsonValue and JsonNumber: type tags and the ILLEGAL_STATE errors raised when an
 * accessor asks for the wrong type, copy and assignment that keep values independent, and the
 * range-checked integer conversions. Values come either from parse in json_test_support or from
 * the two local helpers. codeOf runs a lambda and returns the error code it throws, filling in the
 * message when a string pointer is given, and the tables read a code of 0 as no error. The last
 * tests cover JsonObject lookups with their not-found and wrong-type behaviour, and building
 * objects through operator[] and put.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json_test_support.h"
#include "orrin_json_value.h"

using json_test::codeOf;
using json_test::parse;
using orrin::JsonArray;
using orrin::JsonNumber;
using orrin::JsonObject;
using orrin::JsonValue;
using orrin::Wstring;

namespace {

// Wraps a double in a JsonNumber so that values JSON text cannot express, such as NaN and
// infinity, can be fed to the conversions.
JsonNumber real(double value)
{
    JsonNumber n;
    n.setReal(value);
    return n;
}

// Builds an integer JsonNumber in sign-and-magnitude form: integer(7, true) holds magnitude 7 with
// the negative flag and reads back as -7.
JsonNumber integer(uint64_t magnitude, bool negative = false)
{
    JsonNumber n;
    n.setInteger(magnitude, negative);
    return n;
}

} // namespace

TEST(JsonValueTest, NewValueIsNullAndAccessorsNameTheActualType)
{
    JsonValue v;
    EXPECT_EQ(JsonValue::TYPE_NULL, v.getType());
    std::string message;
    // Asking a null value for its string throws ILLEGAL_STATE rather than giving an empty string,
    // and the message names the actual type.
    EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, codeOf([&] { v.refString(); }, &message));
    EXPECT_EQ("The type of the value is not string: type = Null.", message);

    const struct {
        JsonValue value;
        const char* name;
    } cases[] = {{JsonValue(true), "Boolean"},     {JsonValue("x"), "String"},      {JsonValue(integer(1)), "Number"},
                 {JsonValue(JsonArray()), "Array"}, {JsonValue(JsonObject()), "Object"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(c.name, c.value.getTypeName());
        // Objects are skipped because refObject succeeds on them; every other type must throw with
        // its own type name in the message.
        if (c.value.getType() != JsonValue::TYPE_OBJECT) {
            EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, codeOf([&] { c.value.refObject(); }, &message));
            EXPECT_EQ(std::string("The type of the value is not object: type = ") + c.name + ".", message);
        }
    }
    EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, codeOf([&] { JsonValue("s").refValues(); }, &message));
    EXPECT_EQ("The type of the value is not array: type = String.", message);
    EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, codeOf([&] { JsonValue(true).refNumber(); }, &message));
    EXPECT_EQ("The type of the value is not number: type = Boolean.", message);
    // A type code outside the known set yields the name Unknown instead of throwing.
    EXPECT_STREQ("Unknown", JsonValue::getTypeName(9));
}

TEST(JsonValueTest, CopiesAndAssignmentsKeepMembersApart)
{
    JsonValue s("h\xC3\xA9llo \xF0\x9F\x98\x80");
    JsonValue copy(s);
    EXPECT_STREQ("h\xC3\xA9llo \xF0\x9F\x98\x80", copy.toString().c_str());
    EXPECT_EQ(8u, copy.refString().refWstring().length()); // the emoji is a surrogate pair

    // Self-assignment must leave the string intact rather than releasing it before copying it
    // back.
    copy = copy;
    EXPECT_EQ(JsonValue::TYPE_STRING, copy.getType());
    copy = JsonValue(integer(7, true));
    EXPECT_EQ(-7, copy.toInt64());
    copy.setBoolean(false);
    EXPECT_FALSE(copy.getBoolean());
    // None of the reassignments of copy reached the value it was copied from.
    EXPECT_EQ(JsonValue::TYPE_STRING, s.getType());

    // Setting a member from the value's own member.
    JsonValue arr = parse("[1,[2]]");
    // The argument refers into arr's own storage, so setArray must take its copy before dropping
    // the old array; arr ends as a one-element array holding 2.
    arr.setArray(arr.refValues().back().refArray());
    EXPECT_EQ(1u, arr.refValues().size());
    EXPECT_EQ(2, arr.refValues().front().toInt64());
}

TEST(JsonValueTest, SharedContainersUnshareOnChange)
{
    JsonValue a = parse("{\"k\":1}");
    JsonValue b = a;
    // Writing through b's refObject separates b from the container it shared with a, so only b
    // gains the key n.
    b.refObject()[Wstring("n")] = JsonValue(true);
    EXPECT_FALSE(a.refObject().hasValue(Wstring("n")));
    EXPECT_TRUE(b.refObject().hasValue(Wstring("n")));

    JsonValue x = parse("[1]");
    JsonValue y = x;
    // The same holds for arrays: adding through y leaves x at one element.
    y.refValues().add(JsonValue("two"));
    EXPECT_EQ(1u, x.refValues().size());
    EXPECT_EQ(2u, y.refValues().size());
}

TEST(JsonValueTest, Uint32AndUint64ConversionsCheckTheirRange)
{
    struct Case {
        const char* text;
        int32_t code32;
        uint32_t value32;
        int32_t code64;
        uint64_t value64;
    };
    // Each row gives the text, then the expected code and value for toUint32E and for toUint64E;
    // the value stays 0 when the call throws. 4294967296 is 2^32, one past the uint32_t range but
    // fine for uint64_t. -0 is rejected, so the sign is checked even for a zero magnitude, and 3.9
    // truncates to 3. 18446744073709551616.0 is 2^64 and fails, while 18446744073709549568.0, the
    // largest double below 2^64, passes.
    const Case cases[] = {
        {"4294967295", 0, 4294967295u, 0, 4294967295u},
        {"4294967296", orrin::ErrorCode::ABOVE_LIMIT, 0, 0, 4294967296u},
        {"-1", orrin::ErrorCode::BELOW_LIMIT, 0, orrin::ErrorCode::BELOW_LIMIT, 0},
        {"-0", orrin::ErrorCode::BELOW_LIMIT, 0, orrin::ErrorCode::BELOW_LIMIT, 0},
        {"3.9", 0, 3, 0, 3},
        {"1.0e+20", orrin::ErrorCode::ABOVE_LIMIT, 0, orrin::ErrorCode::ABOVE_LIMIT, 0},
        {"123456789012345678901234567890", orrin::ErrorCode::ABOVE_LIMIT, 0, orrin::ErrorCode::ABOVE_LIMIT, 0},
        {"18446744073709551615", orrin::ErrorCode::ABOVE_LIMIT, 0, 0, 18446744073709551615u},
        {"18446744073709551616.0", orrin::ErrorCode::ABOVE_LIMIT, 0, orrin::ErrorCode::ABOVE_LIMIT, 0},
        {"18446744073709549568.0", orrin::ErrorCode::ABOVE_LIMIT, 0, 0, 18446744073709549568u},
        {"-0.5", orrin::ErrorCode::BELOW_LIMIT, 0, orrin::ErrorCode::BELOW_LIMIT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v = parse(c.text);
        uint32_t got32 = 0;
        EXPECT_EQ(c.code32, codeOf([&] { got32 = v.refNumber().toUint32E(); }));
        EXPECT_EQ(c.value32, got32);
        uint64_t got64 = 0;
        EXPECT_EQ(c.code64, codeOf([&] { got64 = v.refNumber().toUint64E(); }));
        EXPECT_EQ(c.value64, got64);
    }
    std::string message;
    codeOf([&] { parse("-1").refNumber().toUint32E(); }, &message);
    EXPECT_EQ("The number exceeds the min limit of uint32_t.", message);
    codeOf([&] { parse("1.0e+30").refNumber().toUint64E(); }, &message);
    EXPECT_EQ("The number exceeds the max limit of uint64_t.", message);
    // Positive infinity counts as above the limit rather than as malformed.
    EXPECT_EQ(orrin::ErrorCode::ABOVE_LIMIT, codeOf([&] { real(HUGE_VAL).toUint32E(); }));
}

TEST(JsonValueTest, SignedAndRawConversionsTruncateRealsWithARangeCheck)
{
    struct Case {
        const char* text;
        int32_t codeInt;
        int64_t valueInt;
        int32_t codeUint;
        uint64_t valueUint;
    };
    // toInt64 range-checks against int64_t and truncates reals toward zero, so -2.75 gives -2,
    // while toUint64 returns the same bits reinterpreted, so -5 becomes 2^64 - 5.
    // 9223372036854775808.0 is 2^63, too big for int64_t but still a valid raw uint64_t.
    // -9223372036854777856.0 is the next double below -2^63 and fails both. 1.0e+19 fits only
    // uint64_t.
    const Case cases[] = {
        {"-5", 0, -5, 0, static_cast<uint64_t>(-5)},
        {"1.5e+3", 0, 1500, 0, 1500},
        {"-2.75", 0, -2, 0, static_cast<uint64_t>(-2)},
        {"0.999", 0, 0, 0, 0},
        {"9223372036854775807", 0, INT64_MAX, 0, 9223372036854775807u},
        {"-9223372036854775808.0", 0, INT64_MIN, 0, 9223372036854775808u},
        {"9223372036854775808.0", orrin::ErrorCode::ABOVE_LIMIT, 0, 0, 9223372036854775808u},
        {"-9223372036854777856.0", orrin::ErrorCode::BELOW_LIMIT, 0, orrin::ErrorCode::BELOW_LIMIT, 0},
        {"1.0e+19", orrin::ErrorCode::ABOVE_LIMIT, 0, 0, 10000000000000000000u},
        {"1.0e+20", orrin::ErrorCode::ABOVE_LIMIT, 0, orrin::ErrorCode::ABOVE_LIMIT, 0},
        {"123456789012345678901234567890", orrin::ErrorCode::ABOVE_LIMIT, 0, orrin::ErrorCode::ABOVE_LIMIT, 0},
        {"-123456789012345678901234567890", orrin::ErrorCode::BELOW_LIMIT, 0, orrin::ErrorCode::BELOW_LIMIT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v = parse(c.text);
        int64_t gotInt = 0;
        EXPECT_EQ(c.codeInt, codeOf([&] { gotInt = v.toInt64(); }));
        EXPECT_EQ(c.valueInt, gotInt);
        uint64_t gotUint = 0;
        EXPECT_EQ(c.codeUint, codeOf([&] { gotUint = v.toUint64(); }));
        EXPECT_EQ(c.valueUint, gotUint);
    }
}

TEST(JsonValueTest, NaNIsNeverCastToAnInteger)
{
    // NaN fails every integer conversion with MALFORMED_DATA, not with a limit code, since it lies
    // neither above nor below any range.
    JsonValue v(real(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { v.toInt64(); }));
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { v.toUint64(); }));
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { v.refNumber().toUint32E(); }));
    EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, codeOf([&] { v.refNumber().toUint64E(); }));
}

TEST(JsonValueTest, NumberSettersKeepTheirInvariants)
{
    JsonNumber n;
    // A default JsonNumber is an integer zero, not a real.
    EXPECT_FALSE(n.isReal());
    EXPECT_EQ(0u, n.getMagnitude());
    // INT64_MIN is stored as magnitude 2^63 with the negative flag, since its absolute value does
    // not fit in int64_t.
    n.setInt64(INT64_MIN);
    EXPECT_TRUE(n.isNegative());
    EXPECT_EQ(9223372036854775808u, n.getMagnitude());
    EXPECT_EQ(INT64_MIN, n.toInt64());

    // setBig turns a BigInt that fits the magnitude form back into an ordinary integer, so isBig
    // stays false for both 0 and -42.
    n.setBig(orrin::BigInt(0));
    EXPECT_FALSE(n.isBig());
    EXPECT_EQ(0, n.toInt64());
    n.setBig(orrin::BigInt(-42));
    EXPECT_FALSE(n.isBig());
    EXPECT_EQ(-42, n.toInt64());
    // A thirty-digit integer does not fit, so the number stays big and keeps its sign.
    n.setBig(parse("-123456789012345678901234567890").refNumber().getBig());
    EXPECT_TRUE(n.isBig());
    EXPECT_TRUE(n.isNegative());

    n.setReal(-12.5);
    EXPECT_TRUE(n.isReal());
    EXPECT_TRUE(n.isNegative());
    // For a real the magnitude is the truncated absolute value: -12.5 gives 12.
    EXPECT_EQ(12u, n.getMagnitude());
}

TEST(JsonValueTest, ObjectLookupsAndConversions)
{
    JsonValue v = parse("{\"s\":\"text\",\"n\":7,\"big\":4294967296,\"o\":{},\"a\":[],\"neg\":-1}");
    const JsonObject& o = v.refObject();
    EXPECT_TRUE(o.hasValue(Wstring("s")));
    // The find methods return nullptr for a missing key instead of throwing.
    EXPECT_EQ(nullptr, o.findValue(Wstring("missing")));
    EXPECT_EQ(nullptr, o.findNumber(Wstring("missing")));
    EXPECT_EQ(nullptr, o.findObject(Wstring("missing")));
    EXPECT_EQ(nullptr, o.findArray(Wstring("missing")));
    EXPECT_EQ(7u, o.findNumber(Wstring("n"))->getMagnitude());
    EXPECT_NE(nullptr, o.findObject(Wstring("o")));
    EXPECT_NE(nullptr, o.findArray(Wstring("a")));
    // A present key of the wrong type does throw ILLEGAL_STATE, so a null from findArray only ever
    // means the key is absent.
    EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, codeOf([&] { o.findArray(Wstring("o")); }));

    std::string message;
    EXPECT_EQ(orrin::ErrorCode::NOT_FOUND, codeOf([&] { o.getValue(Wstring("missing")); }, &message));
    EXPECT_EQ("No value found for 'missing'.", message);
    EXPECT_STREQ("text", o.valueToString(Wstring("s")).c_str());
    // A wrong type in valueToString is reported as NOT_FOUND, not ILLEGAL_STATE, and this message
    // has no trailing period.
    EXPECT_EQ(orrin::ErrorCode::NOT_FOUND, codeOf([&] { o.valueToString(Wstring("n")); }, &message));
    EXPECT_EQ("'n' doesn't have a string value: type = Number", message);
    EXPECT_EQ(orrin::ErrorCode::NOT_FOUND, codeOf([&] { o.valueToString(Wstring("gone")); }));

    // The Calmly variant returns a null string both for a wrong type and for a missing key.
    EXPECT_TRUE(o.valueToStringCalmly(Wstring("n")).isNull());
    EXPECT_TRUE(o.valueToStringCalmly(Wstring("gone")).isNull());
    EXPECT_STREQ("text", o.valueToStringCalmly(Wstring("s")).c_str());

    // valueToUint32E falls back to its default only when the key is missing; a present number is
    // range-checked like toUint32E, and a non-number throws NOT_FOUND.
    EXPECT_EQ(99u, o.valueToUint32E(Wstring("gone"), 99));
    EXPECT_EQ(7u, o.valueToUint32E(Wstring("n"), 99));
    EXPECT_EQ(orrin::ErrorCode::ABOVE_LIMIT, codeOf([&] { o.valueToUint32E(Wstring("big"), 0); }, &message));
    EXPECT_EQ("The number exceeds the max limit of uint32_t.", message);
    EXPECT_EQ(orrin::ErrorCode::BELOW_LIMIT, codeOf([&] { o.valueToUint32E(Wstring("neg"), 0); }));
    EXPECT_EQ(orrin::ErrorCode::NOT_FOUND, codeOf([&] { o.valueToUint32E(Wstring("s"), 0); }, &message));
    EXPECT_EQ("'s' doesn't have a number value: type = String", message);
}

TEST(JsonValueTest, ObjectBuildingInsertsAndReplaces)
{
    JsonObject o;
    // operator[] inserts a null value under a new key and returns a reference to that slot.
    JsonValue& slot = o[Wstring("new")];
    EXPECT_EQ(JsonValue::TYPE_NULL, slot.getType());
    EXPECT_TRUE(o.hasValue(Wstring("new")));

    o.put(Wstring("k"), JsonValue("first"));
    o.put(Wstring("k"), JsonValue("second"));
    // The second put replaced the value under k instead of adding an entry, so the map holds only
    // new and k.
    EXPECT_EQ(2u, o.refMap().size());
    EXPECT_STREQ("second", o.valueToString(Wstring("k")).c_str());

    // A value put from the object's own member.
    o.put(Wstring("copy"), o.getValue(Wstring("k")));
    // getValue hands put a value that lives inside o itself, and the copy still reads second after
    // o is changed.
    EXPECT_STREQ("second", o.valueToString(Wstring("copy")).c_str());
}
