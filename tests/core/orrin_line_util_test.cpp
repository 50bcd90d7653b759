/*
 * Tests LineUtil::findLineEnd, which returns the length of the first line in a byte range. It
 * writes the terminator's length through an optional pointer: CRLF is 2, a lone CR or LF is 1, and
 * no terminator is 0.
 */
#include "orrin_line_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineUtil, FindLineEndCases)
{
    struct Case {
        std::string text;
        uint32_t length;
        uint32_t eolLength;
    };
    // "x\n\r" gives line length 1 and eol 1, because LF followed by CR is not one terminator.
    const Case cases[] = {
        {"ab\r\ncd", 2, 2}, {"ab\r", 2, 1}, {"abc", 3, 0}, {"\n", 0, 1}, {"", 0, 0},
        {"a\rb", 1, 1},     {"\r\n", 0, 2}, {"x\n\r", 1, 1}, {"\n\n", 0, 1},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that eol is always written, even with 0 for "".
        uint32_t eol = 99;
        EXPECT_EQ(orrin::LineUtil::findLineEnd(c.text.data(), static_cast<uint32_t>(c.text.size()), &eol), c.length)
            << c.text;
        EXPECT_EQ(eol, c.eolLength) << c.text;
    }
    // A CR that is the last byte within len counts alone even if LF follows.
    EXPECT_EQ(orrin::LineUtil::findLineEnd("ab\r\n", 3, nullptr), 2u);
    uint32_t eol = 0;
    orrin::LineUtil::findLineEnd("ab\r\n", 3, &eol);
    EXPECT_EQ(eol, 1u);
}

} // namespace
