/*
 * Tests CstringUtil comparisons of length-bounded spans against C strings or against other spans:
 * case-insensitive ordering, equality, and prefix tests that report where the rest begins. It also
 * checks the logic_exception thrown for null arguments. Folding is ASCII only, and bytes order as
 * signed chars.
 */
#include "orrin_cstring_util.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t len(const char* s)
{
    return static_cast<uint32_t>(strlen(s));
}

TEST(CstringUtil, CompareIgnoreCaseOrdersAsSignedFoldedBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int spanText; // span a against text b
        int spans;    // span a against span b
    };
    const Case cases[] = {
        {"abc", "ABD", -1, -1},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"abc", "ABC", 0, 0},
        {"", "", 0, 0},
        {"a\xE9", "A", -1, 1},  // the text runs out against 0xE9, which orders below zero
        {"\xE9", "a", -1, -1},   // 0x80 and above before ASCII
        {"[", "a", 1, 1},       // after folding, A (0x41) is below [ (0x5B)
        {"\xC3", "\xE3", -1, -1},
    };
    // Against a C string the text's terminating zero takes part in the comparison, so a signed
    // 0xE9 orders below it; between two spans the shorter one orders first.
    for (const Case& c : cases) {
        EXPECT_EQ(orrin::CstringUtil::compareIgnoreCase(c.a, len(c.a), c.b), c.spanText) << c.a << "|" << c.b;
        EXPECT_EQ(orrin::CstringUtil::compareIgnoreCase(c.a, len(c.a), c.b, len(c.b)), c.spans)
            << c.a << "|" << c.b;
    }
}

TEST(CstringUtil, PrefixAndEqualityTests)
{
    const char* rest = nullptr;
    const char text[] = "Content-Type: x";
    EXPECT_TRUE(orrin::CstringUtil::startsWith(text, len(text), "Content", &rest));
    // rest points just past the matched prefix, at text + 7.
    EXPECT_EQ(rest, text + 7);
    // A span shorter than the prefix cannot match it.
    EXPECT_FALSE(orrin::CstringUtil::startsWith(text, 3, "Content", nullptr));
    EXPECT_TRUE(orrin::CstringUtil::startsWith(text, 0, "", nullptr));
    EXPECT_TRUE(orrin::CstringUtil::equals(text, 7, "Content"));
    // equals needs the whole span to match, and 8 bytes include the ':'.
    EXPECT_FALSE(orrin::CstringUtil::equals(text, 8, "Content"));
    EXPECT_TRUE(orrin::CstringUtil::equals(orrin::cstring(text, 0), ""));
    EXPECT_TRUE(orrin::CstringUtil::startsWithIgnoreCase(text, "content-type", &rest));
    EXPECT_STREQ(rest, ": x");
    EXPECT_FALSE(orrin::CstringUtil::startsWithIgnoreCase("ab", "abc", nullptr));
    EXPECT_TRUE(orrin::CstringUtil::startsWithIgnoreCase(text, 4, "CONTENT", 4, nullptr));
    // A 3-byte span cannot start with a 4-byte prefix.
    EXPECT_FALSE(orrin::CstringUtil::startsWithIgnoreCase(text, 3, "CONT", 4, nullptr));
    EXPECT_TRUE(orrin::CstringUtil::equalsIgnoreCase("MiXeD", "mixed"));
    EXPECT_FALSE(orrin::CstringUtil::equalsIgnoreCase("mixed!", "mixed"));
    EXPECT_FALSE(orrin::CstringUtil::equalsIgnoreCase("\xE9", "\xC9")); // no folding above 0x7F
    EXPECT_TRUE(orrin::CstringUtil::equalsIgnoreCase("ab", 2, "AB", 2));
    EXPECT_FALSE(orrin::CstringUtil::equalsIgnoreCase("ab", 2, "ABC", 3));
}

TEST(CstringUtil, NullArgumentsThrowMissingArgument)
{
    try {
        orrin::CstringUtil::equalsIgnoreCase(nullptr, "a");
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        // The code is ARGUMENT_REQUIRED, and the message is empty.
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_THROW(orrin::CstringUtil::equals(nullptr, 1, "a"), orrin::logic_exception);
    // A null span of length 0 equals "" without throwing.
    EXPECT_TRUE(orrin::CstringUtil::equals(nullptr, 0, ""));
    EXPECT_THROW(orrin::CstringUtil::compareIgnoreCase("a", 1, nullptr), orrin::logic_exception);
}

} // namespace
