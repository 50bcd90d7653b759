/*
 * Compares every entry of the 256-entry CharAttr::TBL_ATTRS table with the C library's
 * classification in the C locale. Bytes below 128 must carry exactly the classes that isupper,
 * islower and the others report, and bytes above carry none of them. Two extra marks cover line
 * feed with form feed, and the range 0x80 to 0x9F.
 */
#include "orrin_char_attr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

namespace {

using orrin::CharAttr;

// The classes against the C library's own classification in the C locale.
TEST(CharAttrTest, ClassesMatchTheCLibrary)
{
    setlocale(LC_CTYPE, "C");
    for (int c = 0; c < 256; ++c) {
        uint16_t a = CharAttr::TBL_ATTRS[c];
        bool ascii = c < 128;
        EXPECT_EQ((a & CharAttr::UPPER) != 0, ascii && isupper(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::LOWER) != 0, ascii && islower(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::DIGIT) != 0, ascii && isdigit(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::XDIGIT) != 0, ascii && isxdigit(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::CONTROL) != 0, ascii && iscntrl(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::SPACE) != 0, ascii && isspace(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::PUNCT) != 0, ascii && ispunct(c) != 0) << c;
        EXPECT_EQ((a & CharAttr::LF_FF) != 0, c == 0x0A || c == 0x0C) << c;
        EXPECT_EQ((a & CharAttr::C1) != 0, c >= 0x80 && c <= 0x9F) << c;
        EXPECT_EQ(a & 0xFE00, 0) << c;
    }
}

} // namespace
