/*
 * Tests CstringTokenizer over a length-bounded cstring, using a delimiter set given at
 * construction. readToken skips leading spaces, trims trailing ones and returns the delimiter that
 * ended the token, 0 at the end or -1 on failure. readUint parses a decimal uint32 that must end
 * at a delimiter or at the end of the text. skip, skipSpaces and readUntil move the cursor using
 * their own sets, and getChar and getRest show where each call left it.
 */
#include "orrin_cstring_tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

orrin::cstring span(const char* text)
{
    return orrin::cstring(text, static_cast<uint32_t>(strlen(text)));
}

std::string str(const orrin::cstring& s)
{
    // A null data pointer prints as "<null>", so a failed read that cleared the token can be told
    // apart from an empty token.
    return s.data == nullptr ? std::string("<null>") : std::string(s.data, s.length);
}

TEST(CstringTokenizer, TokensEndAtDelimitersAndTrailingSpaces)
{
    orrin::CstringTokenizer tokens(span("  key = value ; x"), "=;", nullptr);
    orrin::cstring token;
    EXPECT_EQ(tokens.readToken(&token), '=');
    EXPECT_EQ(str(token), "key");
    // readToken leaves the delimiter unread and getChar consumes it; otherwise the next readToken
    // would meet '=' at once and return an empty token.
    EXPECT_EQ(tokens.getChar(), '=');
    EXPECT_EQ(tokens.readToken(&token), ';');
    EXPECT_EQ(str(token), "value");
    EXPECT_EQ(tokens.getChar(), ';');
    EXPECT_EQ(tokens.readToken(&token), 0);
    EXPECT_EQ(str(token), "x");
    EXPECT_TRUE(tokens.isEnd());
    EXPECT_EQ(tokens.getChar(), 0);
}

TEST(CstringTokenizer, ReadTokenCases)
{
    struct Case {
        const char* text;
        const char* delimiters;
        int result;
        const char* token; // null: failure
        const char* rest;
    };
    // A failed read sets token to null and leaves the rest unchanged; a successful read stops the
    // rest at the delimiter, which stays unread.
    const Case cases[] = {
        {"a b=", "=", -1, nullptr, "a b="},  // b follows a space
        {"=x", "=", '=', "", "=x"},          // immediate delimiter: empty token
        {"   ", "=", 0, "", ""},              // only spaces
        {"", "=", 0, "", ""},
        {"\tab\t =c", "=", '=', "ab", "=c"},
        {"word", nullptr, 0, "word", ""},
        {"one two", nullptr, -1, nullptr, "one two"},
    };
    for (const Case& c : cases) {
        orrin::CstringTokenizer tokens(span(c.text), c.delimiters, nullptr);
        // Pre-filled with a one-byte span so the check can see that readToken overwrote it.
        orrin::cstring token(c.text, 1);
        EXPECT_EQ(tokens.readToken(&token), c.result) << c.text;
        EXPECT_EQ(str(token), c.token == nullptr ? "<null>" : c.token) << c.text;
        EXPECT_EQ(str(tokens.getRest()), c.rest) << c.text;
    }
}

TEST(CstringTokenizer, ReadUintCases)
{
    struct Case {
        const char* text;
        int result;
        uint32_t value;
        const char* rest;
    };
    // readUint needs digits followed directly by a delimiter or the end. A value above 4294967295,
    // a sign, a space or an empty text gives -1, leaves value at 0 and consumes nothing.
    const Case cases[] = {
        {"2024-12", '-', 2024, "-12"},
        {"12x", -1, 0, "12x"},
        {"4294967296", -1, 0, "4294967296"},
        {"4294967295", 0, 4294967295u, ""},
        {"", -1, 0, ""},
        {"007", 0, 7, ""},
        {"-5", -1, 0, "-5"},
        {" 5", -1, 0, " 5"},
        {"5 -", -1, 0, "5 -"},
    };
    for (const Case& c : cases) {
        orrin::CstringTokenizer tokens(span(c.text), "-", nullptr);
        uint32_t value = 0;
        EXPECT_EQ(tokens.readUint(&value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(str(tokens.getRest()), c.rest) << c.text;
    }
    orrin::CstringTokenizer date(span("2024-12-31"), "-", nullptr);
    uint32_t y = 0, m = 0, d = 0;
    // readUintAndSkip also consumes the delimiter, so three calls read 2024, 12 and 31.
    EXPECT_EQ(date.readUintAndSkip(&y), '-');
    EXPECT_EQ(date.readUintAndSkip(&m), '-');
    EXPECT_EQ(date.readUintAndSkip(&d), 0);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20241231u);
}

TEST(CstringTokenizer, SkipAndReadUntilUseTheirSets)
{
    orrin::CstringTokenizer tokens(span(",,;name: rest"), ",;", nullptr);
    // skip passes over characters from the constructor's set, here ",,;".
    tokens.skip();
    // readUntil with its own set stops before ':', which getChar then takes.
    EXPECT_EQ(str(tokens.readUntil(":")), "name");
    EXPECT_EQ(tokens.getChar(), ':');
    tokens.skipSpaces();
    EXPECT_EQ(str(tokens.readUntil()), "rest");
    EXPECT_TRUE(tokens.isEnd());
    // At the end readUntil returns an empty span, not a null one.
    EXPECT_EQ(str(tokens.readUntil()), "");
}

} // namespace
